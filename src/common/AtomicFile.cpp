#include "common/AtomicFile.h"

#include "common/Cp1251.h"
#include "common/Exceptions.h"

#include <QFileInfo>
#include <QSaveFile>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void ThrowCreate(const std::string &fileName, const QString &reason) {
    throw EFCreateError("Cannot create file \"" + fileName + "\". " + ToCp1251(reason));
}

// The rename is an entry of the folder; until the folder itself reaches the disk, a power cut
// may bring back the old name. Failure here is not fatal: the data is already safe in the file.
void SyncFolder(const QString &folder) {
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
#else
    Q_UNUSED(folder);
#endif
}

} // namespace

void ReplaceFileAtomically(const std::string &fileName, const std::string &bytes) {
    // QSaveFile does exactly what a settings file needs: an exclusively created temporary file,
    // synced before the rename, the permissions of the file it replaces, a link followed to the
    // file it names; and, where the folder forbids new files, a direct write as the fallback.
    QSaveFile file(FromCp1251(fileName));
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        ThrowCreate(fileName, file.errorString());
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size) {
        const QString reason = file.errorString();
        file.cancelWriting();
        ThrowCreate(fileName, reason);
    }
    if (!file.commit())
        ThrowCreate(fileName, file.errorString());
    // The folder of the file actually replaced, which for a link is the folder of its target.
    QFileInfo written(FromCp1251(fileName));
    if (written.isSymLink())
        written.setFile(written.canonicalFilePath());
    SyncFolder(written.absolutePath());
}
