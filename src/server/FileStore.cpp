#include "server/FileStore.h"

#include "server/ServerError.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <vector>

namespace velmora::server {

namespace {

constexpr int64_t kChunk = 1 << 20;

[[noreturn]] void Fail(const QString &message) {
    throw ServerError(message.toStdString());
}

bool IsHash(const QString &hash) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    return pattern.match(hash).hasMatch();
}

} // namespace

FileStore::FileStore(const QString &root)
    : root_(QDir::cleanPath(QDir::current().absoluteFilePath(root))), temp_(root_ + "/tmp") {
    if (!QDir().mkpath(temp_))
        Fail(QStringLiteral("cannot create the files folder %1").arg(temp_));
}

QString FileStore::NewTempFile(const QString &suffix) const {
    QTemporaryFile file(temp_ + QStringLiteral("/XXXXXXXXXXXX") + suffix);
    file.setAutoRemove(false);
    if (!file.open())
        Fail(QStringLiteral("cannot create a temporary file in %1: %2")
                 .arg(temp_, file.errorString()));
    return file.fileName();
}

FileStore::Staged FileStore::Hash(const QString &tempPath) const {
    QFile file(tempPath);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1: %2").arg(tempPath, file.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        Fail(QStringLiteral("cannot read %1: %2").arg(tempPath, file.errorString()));
    return {tempPath, QString::fromLatin1(hash.result().toHex()), file.size()};
}

FileStore::Staged FileStore::CopyIn(const QString &source, int64_t maxBytes) const {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1: %2").arg(source, in.errorString()));
    if (in.size() > maxBytes)
        Fail(QStringLiteral("%1 holds %2 bytes, more than the %3 allowed")
                 .arg(source)
                 .arg(in.size())
                 .arg(maxBytes));
    Staged staged;
    staged.tempPath = NewTempFile(QStringLiteral(".part"));
    QFile out(staged.tempPath);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    try {
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Fail(QStringLiteral("cannot write %1: %2").arg(staged.tempPath, out.errorString()));
        std::vector<char> buffer(kChunk);
        for (;;) {
            const qint64 got = in.read(buffer.data(), kChunk);
            if (got < 0)
                Fail(QStringLiteral("cannot read %1: %2").arg(source, in.errorString()));
            if (got == 0)
                break;
            staged.size += got;
            // A file that grows while it is copied is held to the same limit.
            if (staged.size > maxBytes)
                Fail(QStringLiteral("%1 holds more than the %2 bytes allowed")
                         .arg(source)
                         .arg(maxBytes));
            hash.addData(QByteArrayView(buffer.data(), got));
            if (out.write(buffer.data(), got) != got)
                Fail(QStringLiteral("cannot write %1: %2").arg(staged.tempPath, out.errorString()));
        }
        if (!out.flush())
            Fail(QStringLiteral("cannot write %1: %2").arg(staged.tempPath, out.errorString()));
    } catch (...) {
        out.close();
        QFile::remove(staged.tempPath);
        throw;
    }
    staged.hash = QString::fromLatin1(hash.result().toHex());
    return staged;
}

void FileStore::Commit(const Staged &staged) const {
    const QString target = PathOf(staged.hash);
    if (QFileInfo::exists(target)) {
        QFile::remove(staged.tempPath);
        return;
    }
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        Fail(QStringLiteral("cannot create %1").arg(folder));
    // rename() replaces atomically: two servers storing the same content at once both succeed
    // and leave one whole file.
    if (std::rename(QFile::encodeName(staged.tempPath).constData(),
                    QFile::encodeName(target).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(staged.tempPath);
        Fail(QStringLiteral("cannot move %1 to %2: %3").arg(staged.tempPath, target, reason));
    }
}

void FileStore::Discard(const Staged &staged) const {
    if (!staged.tempPath.isEmpty())
        QFile::remove(staged.tempPath);
}

QString FileStore::PathOf(const QString &hash) const {
    if (!IsHash(hash))
        Fail(QStringLiteral("'%1' is not a content hash").arg(hash));
    return root_ + u'/' + hash.left(2) + u'/' + hash;
}

bool FileStore::Contains(const QString &hash) const {
    return IsHash(hash) && QFileInfo::exists(PathOf(hash));
}

int FileStore::SweepTemporaryFiles(int64_t ageSeconds) const {
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-ageSeconds);
    int removed = 0;
    for (const QFileInfo &entry :
         QDir(temp_).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (entry.lastModified().toUTC() < limit && QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

} // namespace velmora::server
