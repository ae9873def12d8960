#pragma once

#include "common/TAppConfig.h"

#include <QString>
#include <QTemporaryDir>

#include <string>

// Points the application directory (common/AppDirectory.h) and with it the settings (TAppConfig)
// at a fresh temporary folder for the object's lifetime, and restores both on destruction. Every
// test and benchmark that builds a window or reads or writes settings holds one, so that none of
// them touches the files beside the build tree's executables.
class TemporaryAppDirectory {
public:
    // Whether the program starts there for the first time, asking for the contact data as it
    // does on a fresh installation, or as on every later day.
    enum class Start { First, Later };

    // Raises std::runtime_error when no temporary folder can be made.
    explicit TemporaryAppDirectory(Start start = Start::First);
    ~TemporaryAppDirectory();
    TemporaryAppDirectory(const TemporaryAppDirectory &) = delete;
    TemporaryAppDirectory &operator=(const TemporaryAppDirectory &) = delete;

    // The folder, with a trailing separator.
    QString Path() const;
    // The folder as the settings hold it (code page 1251), with a trailing separator.
    std::string AppPath() const;
    const QTemporaryDir &Directory() const { return directory_; }

private:
    QTemporaryDir directory_;
    QString previousDirectory_;
    TAppConfig previousConfig_;
};
