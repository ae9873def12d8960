#pragma once

#include <cstdint>
#include <string>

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
