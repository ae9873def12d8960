#pragma once

#include <QString>

#include <sys/stat.h>

// Takes the write permission of a folder away from this process while the object lives, as an
// installation by an administrator does for the user: the folder's mode loses its write bits, and
// when the tests run as root (who writes anyway), the calling thread also lays down the capability
// to override file permissions, taking it back at the end. IsEffective() tells whether creating a
// file there now really fails; a test skips when it does not (a system that gives no way to drop
// the capability).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool IsEffective() const;

private:
    QString folder_;
    mode_t mode_ = 0;
    bool capabilityDropped_ = false;
};
