#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Unpacks archive into target (created when missing), keeping the folder structure. options
// as for the external unpacker: " -o " overwrites existing files; without "-o" an existing file
// is kept and the result is false. An archive with any entry that is absolute or contains ".."
// is refused as a whole (nothing is written) and gives false. Entry names are read as the
// archiver wrote them: UTF-8 when marked so or made on Unix, otherwise in the OEM code page 866.
// No folder or file is created through a symbolic link: an entry below a link gives false.
// Update packages arrive over the network, so what one may unpack is bounded: an archive with
// more than kUnzipMaxEntries entries, or whose entries claim more than kUnzipMaxBytes in all, is
// refused as a whole; unpacking stops with false as soon as the bytes actually written exceed
// kUnzipMaxBytes or an entry's own claimed size, so a size the archive lies about gains nothing.
// An update of the whole program with its libraries is a few hundred files and well under
// 100 MiB; the limits leave room for five times that.
// The paths given and returned are code page 1251.
constexpr int64_t kUnzipMaxBytes = int64_t(512) << 20; // 512 MiB unpacked in all
constexpr int64_t kUnzipMaxEntries = 10000;
bool Unzip(const std::string &archive, const std::string &target, const std::string &options);
// The same with other limits (tests use small ones).
bool Unzip(const std::string &archive, const std::string &target, const std::string &options,
           int64_t maxBytes, int64_t maxEntries);

// What Unzip would unpack, without unpacking it: the relative, "/"-separated entry names in
// archive order (a folder ends in "/"; code page 1251, "?" for a character it lacks) and the sum
// of the sizes they claim. Nothing when Unzip would refuse the archive as a whole (unreadable, too
// many entries, a name outside the target, claims over maxBytes). The support server checks a
// package with it before publishing, so that it never delivers one the installer refuses.
struct TZipListing {
    std::vector<std::string> Names;
    int64_t ClaimedBytes = 0;
};
std::optional<TZipListing> ListZip(const std::string &archive, int64_t maxBytes = kUnzipMaxBytes,
                                   int64_t maxEntries = kUnzipMaxEntries);

// The bytes of the file entry named `name` (as ListZip names it), read whole; nothing when the
// archive is refused as ListZip refuses it, holds no such entry, or the entry is larger than
// maxBytes (claimed or actually) or cannot be read.
std::optional<std::string> ReadZipEntry(const std::string &archive, const std::string &name,
                                        int64_t maxBytes);
