#pragma once

#include <QString>

#include <cstdint>

namespace velmora::server {

// The files folder: packages and received files under their content hashes (SHA-256, as
// "ab/abcdef..."), shared by every server of one database. A file arrives in the temporary folder
// ("tmp" inside the files folder, so the final move is a rename on one file system), is hashed
// while it is written, and moves into place only once the database row that refers to it is
// committed; until then it can be dropped without a trace. Files are never held whole in memory.
class FileStore {
public:
    // Creates the folder and its temporary folder when missing; ServerError when it cannot.
    explicit FileStore(const QString &root);

    // A file staged in the temporary folder, with the hash and size of its content.
    struct Staged {
        QString tempPath;
        QString hash;
        int64_t size = 0;
    };

    // A new, empty, uniquely named file in the temporary folder (the caller writes it and
    // removes it); the name ends in suffix.
    QString NewTempFile(const QString &suffix) const;

    // Hashes a file the caller has written into the temporary folder; it stays where it is.
    Staged Hash(const QString &tempPath) const;
    // Copies source into the temporary folder, hashing as it goes; ServerError when it is
    // larger than maxBytes or cannot be read or written (nothing is left behind then).
    Staged CopyIn(const QString &source, int64_t maxBytes) const;

    // Moves a staged file to its place (a file of the same content already there is kept and
    // the staged one removed). ServerError when it cannot.
    void Commit(const Staged &staged) const;
    // Removes a staged file; never fails.
    void Discard(const Staged &staged) const;

    QString PathOf(const QString &hash) const;
    bool Contains(const QString &hash) const;

    const QString &Root() const { return root_; }
    const QString &TempFolder() const { return temp_; }

    // Removes temporary files older than ageSeconds: what a server that stopped in the middle
    // of an exchange left behind (a running exchange's files are younger).
    int SweepTemporaryFiles(int64_t ageSeconds) const;

private:
    QString root_;
    QString temp_;
};

} // namespace velmora::server
