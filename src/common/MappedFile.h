#pragma once

#include <QFile>

#include <cstdint>
#include <string>

// A file mapped read-only into memory, so that a function that wants all of a file's bytes at once
// (a signature over a whole package) gets them without a copy on the heap: the pages come from the
// file system's cache as they are read. The file stays open and mapped while the object lives.
class MappedFile {
public:
    // path in code page 1251. Raises EFOpenError when the file cannot be opened or mapped, or
    // holds more than maxBytes. The file must not shrink while it is mapped (reading the lost
    // pages would fault), so map only files this program owns.
    MappedFile(const std::string &path, int64_t maxBytes);
    MappedFile(const QString &path, int64_t maxBytes);
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    // The file's bytes (a valid pointer also for an empty file).
    const unsigned char *Data() const { return data_; }
    int64_t Size() const { return size_; }

private:
    QFile file_;
    const unsigned char *data_ = nullptr;
    int64_t size_ = 0;
    bool mapped_ = false;
};
