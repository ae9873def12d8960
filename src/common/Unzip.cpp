#include "common/Unzip.h"

#include "common/Cp1251.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstdint>
#include <memory>
#include <vector>
#include <zip.h>

namespace {

struct TZipCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct TZipFileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

// An entry name made relative and checked: update packages come over the network, and an entry
// such as "../x" or "/etc/x" must never land outside the target folder. Backslashes count as
// separators, as archivers on the reference platform write them.
bool SafeEntryName(QString name, QString &relative) {
    name.replace(u'\\', u'/');
    if (name.isEmpty() || name.startsWith(u'/'))
        return false;
    if (name.size() >= 2 && name[1] == u':') // drive letter
        return false;
    const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return false;
    }
    relative = name;
    return true;
}

// The entry's name as the unpacker of the reference platform reads it. Names marked as UTF-8 (and
// plain ASCII ones) are UTF-8, and so are unmarked names written on Unix. Any other unmarked name
// comes from an archiver of the reference platform, which writes it in the OEM code page: 866,
// the companion of code page 1251. Read as UTF-8, a Cyrillic file name of a package would
// become replacement characters, and its script would not find the file.
bool EntryName(zip_t *archive, zip_uint64_t index, QString &name) {
    const char *raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (!raw)
        return false;
    const QByteArray rawName(raw);
    // The strict reading converts unmarked names from CP437, so it differs from the raw bytes
    // exactly when the name is unmarked and not plain ASCII.
    const char *strict = zip_get_name(archive, index, ZIP_FL_ENC_STRICT);
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (!strict || rawName == strict ||
        (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
         system == ZIP_OPSYS_UNIX)) {
        name = QString::fromUtf8(rawName);
        return true;
    }
    name = QStringDecoder("IBM866").decode(rawName);
    return true;
}

// Creates the folders of relative (a path below root, "/"-separated) one by one. A part that is
// a symbolic link, or a file, stops it: a link already in the target must not lead the unpacking
// anywhere else, not even to create an empty folder.
bool MakeFolders(const QString &root, const QString &relative) {
    QString path = root;
    for (const QString &part : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        path += u'/' + part;
        const QFileInfo info(path);
        if (info.isSymLink())
            return false;
        if (info.isDir())
            continue;
        if (info.exists() || !QDir().mkdir(path))
            return false;
    }
    return true;
}

// Writes the entry, never more than the size it claims (the claims were checked against the
// archive's limit); overrun tells that it held more, which ends the unpacking.
bool ExtractEntry(zip_t *archive, zip_uint64_t index, const QString &path, bool &overrun) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return false;
    std::unique_ptr<zip_file_t, TZipFileCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        return false;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    zip_uint64_t allowed = stat.size;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (static_cast<zip_uint64_t>(got) > allowed) {
            overrun = true;
            return false;
        }
        allowed -= static_cast<zip_uint64_t>(got);
        if (out.write(buffer.data(), got) != got)
            return false;
    }
    // Keep the owner's execute bit of entries made on Unix, so unpacked programs still run.
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX && ((attributes >> 16) & 0100))
        out.setPermissions(out.permissions() | QFile::ExeOwner | QFile::ExeUser);
    return out.flush();
}

} // namespace

bool Unzip(const std::string &archive, const std::string &target, const std::string &options) {
    return Unzip(archive, target, options, kUnzipMaxBytes, kUnzipMaxEntries);
}

namespace {

// Opens the archive and checks every name and the claimed sizes, before anything is written:
// a refused archive leaves no trace. names receives the relative names in entry order.
std::unique_ptr<zip_t, TZipCloser> OpenChecked(const std::string &archive, int64_t maxBytes,
                                               int64_t maxEntries, std::vector<QString> &names,
                                               int64_t &claimed) {
    int error = 0;
    std::unique_ptr<zip_t, TZipCloser> zip(
        zip_open(QFile::encodeName(FromCp1251(archive)).constData(), ZIP_RDONLY, &error));
    if (!zip)
        return nullptr;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count < 0 || count > maxEntries)
        return nullptr;
    names.assign(static_cast<std::size_t>(count), QString());
    claimed = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        QString name;
        if (!EntryName(zip.get(), static_cast<zip_uint64_t>(i), name) ||
            !SafeEntryName(name, names[static_cast<std::size_t>(i)]))
            return nullptr;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_SIZE) || stat.size > static_cast<zip_uint64_t>(maxBytes))
            return nullptr;
        claimed += static_cast<int64_t>(stat.size);
        if (claimed > maxBytes)
            return nullptr;
    }
    return zip;
}

} // namespace

std::optional<TZipListing> ListZip(const std::string &archive, int64_t maxBytes,
                                   int64_t maxEntries) {
    std::vector<QString> names;
    TZipListing listing;
    if (!OpenChecked(archive, maxBytes, maxEntries, names, listing.ClaimedBytes))
        return std::nullopt;
    for (const QString &name : names)
        listing.Names.push_back(ToCp1251(name));
    return listing;
}

std::optional<std::string> ReadZipEntry(const std::string &archive, const std::string &name,
                                        int64_t maxBytes) {
    std::vector<QString> names;
    int64_t claimed = 0;
    const std::unique_ptr<zip_t, TZipCloser> zip =
        OpenChecked(archive, kUnzipMaxBytes, kUnzipMaxEntries, names, claimed);
    if (!zip)
        return std::nullopt;
    const QString wanted = FromCp1251(name);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] != wanted)
            continue;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip.get(), i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
            stat.size > static_cast<zip_uint64_t>(maxBytes))
            return std::nullopt;
        std::unique_ptr<zip_file_t, TZipFileCloser> entry(zip_fopen_index(zip.get(), i, 0));
        if (!entry)
            return std::nullopt;
        // One byte more than claimed tells an entry that holds more than its size says.
        std::string bytes(static_cast<std::size_t>(stat.size) + 1, '\0');
        std::size_t have = 0;
        for (;;) {
            const zip_int64_t got =
                zip_fread(entry.get(), bytes.data() + have, bytes.size() - have);
            if (got < 0)
                return std::nullopt;
            if (got == 0)
                break;
            have += static_cast<std::size_t>(got);
            if (have == bytes.size())
                return std::nullopt;
        }
        bytes.resize(have);
        return bytes;
    }
    return std::nullopt;
}

bool Unzip(const std::string &archive, const std::string &target, const std::string &options,
           int64_t maxBytes, int64_t maxEntries) {
    const bool overwrite = options.find("-o") != std::string::npos;
    std::vector<QString> names;
    int64_t claimed = 0;
    const std::unique_ptr<zip_t, TZipCloser> zip =
        OpenChecked(archive, maxBytes, maxEntries, names, claimed);
    if (!zip)
        return false;
    const zip_int64_t count = static_cast<zip_int64_t>(names.size());

    const QString root = FromCp1251(target);
    if (!QDir().mkpath(root))
        return false;
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    bool ok = true;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString &name = names[static_cast<std::size_t>(i)];
        const QString path = root + u'/' + name;
        if (name.endsWith(u'/')) {
            ok = MakeFolders(root, name) && ok;
            continue;
        }
        const qsizetype slash = name.lastIndexOf(u'/');
        if (!MakeFolders(root, slash < 0 ? QString() : name.left(slash))) {
            ok = false;
            continue;
        }
        // Checked once more on the real path, should the target itself have moved meanwhile.
        const QString realParent = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
        if (realParent != realRoot && !realParent.startsWith(realRoot + u'/')) {
            ok = false;
            continue;
        }
        const QFileInfo existing(path);
        if (existing.exists() || existing.isSymLink()) {
            if (!overwrite) {
                ok = false; // the unpacker would ask, and nobody is there to answer
                continue;
            }
            // Replace a link rather than writing through it.
            if (existing.isSymLink() || !existing.isDir())
                QFile::remove(path);
        }
        bool overrun = false;
        if (!ExtractEntry(zip.get(), static_cast<zip_uint64_t>(i), path, overrun)) {
            ok = false;
            if (overrun)
                break; // the archive holds more than it claims; nothing more is unpacked
        }
    }
    return ok;
}
