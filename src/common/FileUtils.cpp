#include "common/FileUtils.h"

#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "common/TFileStream.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <limits>

int64_t FileSizeOf(const std::string &fileName) {
    const QFileInfo info(FromCp1251(fileName));
    return info.exists() ? info.size() : -1;
}

std::string ReadTextFile(const std::string &fileName) {
    return ReadTextFile(fileName, std::numeric_limits<int64_t>::max());
}

std::string ReadTextFile(const std::string &fileName, int64_t maxBytes) {
    if (!QFileInfo::exists(FromCp1251(fileName)))
        throw Exception(ToCp1251(QString::fromUtf8("Файл ")) + fileName +
                        ToCp1251(QString::fromUtf8(" не найден.")));
    TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
    // The size of the open file, so a file that grows meanwhile is read only as far as it was.
    const int64_t size = std::max<int64_t>(stream.Size(), 0);
    if (size > maxBytes)
        throw Exception(ToCp1251(QString::fromUtf8("Файл ")) + fileName +
                        ToCp1251(QString::fromUtf8(" больше ")) + std::to_string(maxBytes) +
                        ToCp1251(QString::fromUtf8(" байт.")));
    std::string text(static_cast<std::size_t>(size), '\0');
    const int64_t got = stream.Read(text.data(), static_cast<int64_t>(text.size()));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

void WriteTextFile(const std::string &fileName, const std::string &text, bool append) {
    TFileStream stream(fileName, append ? fmOpenReadWrite : fmCreate);
    if (append)
        stream.Seek(0, TSeekOrigin::soEnd);
    const auto size = static_cast<int64_t>(text.size());
    if (stream.Write(text.data(), size) != size)
        throw EFCreateError("Cannot write file \"" + fileName + "\"");
}

namespace {

// The reference platform's file system lists names in the order of their upper-cased UTF-16
// units; ties (names differing only in case cannot share a folder there) fall back to the bytes.
bool ListedBefore(const QString &a, const QString &b) {
    const int byUpper = QString::compare(a.toUpper(), b.toUpper(), Qt::CaseSensitive);
    if (byUpper != 0)
        return byUpper < 0;
    return a < b;
}

} // namespace

std::vector<std::string> FindFiles(const std::string &directory, const std::string &mask) {
    // Files only: a folder named like a package must never reach the installer. QDir's name
    // filters are the platform's wildcards, letter case ignored.
    QStringList names =
        QDir(FromCp1251(directory))
            .entryList({FromCp1251(mask)}, QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    std::sort(names.begin(), names.end(), ListedBefore);
    std::vector<std::string> result;
    result.reserve(static_cast<std::size_t>(names.size()));
    for (const QString &name : names)
        result.push_back(directory + ToCp1251(name));
    return result;
}

namespace {

// What QDir::removeRecursively does not: a folder without write permission keeps its entries
// (the reference platform ignores that flag of folders), so every folder is unlocked first; and a
// junction would be taken for a folder and emptied, so every link and junction is removed as such
// here, never followed.
void PrepareRemoval(const QString &path) {
    const QFileInfo self(path);
    if (!self.isWritable() || !self.isReadable() || !self.isExecutable())
        QFile::setPermissions(path, self.permissions() | QFile::ReadOwner | QFile::WriteOwner |
                                        QFile::ExeOwner);
    const QFileInfoList entries = QDir(path).entryInfoList(
        QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink() || entry.isJunction()) {
            if (!QFile::remove(entry.absoluteFilePath()))
                QDir().rmdir(entry.absoluteFilePath());
        } else {
            PrepareRemoval(entry.absoluteFilePath());
        }
    }
}

} // namespace

bool DeleteDirectory(const std::string &directory) {
    QString path = FromCp1251(directory);
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction())
        return QFile::remove(path);
    if (!info.isDir())
        return false;
    PrepareRemoval(path);
    // Read-only files go too: Qt retries them with write permission.
    return QDir(path).removeRecursively();
}
