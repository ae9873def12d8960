// The packet reader: ReadFormFile of arbitrary bytes in both text forms (the program reads
// answers with references, the server reads requests in UTF-8), then SaveFile of every
// attachment id into a folder of its own. Damaged packets are refused with Exception; nothing is
// ever written outside that folder, and every saved file has the size its table gave. The
// packet needs no application folder: the settings are never initialised here.
#include "FuzzSupport.h"

#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "common/FileUtils.h"
#include "packet/THTTPTransferData.h"

#include <QDir>

#include <cstdint>
#include <string>

namespace {

void ReadAndExtract(const QString &packet, const QString &out, std::size_t size, TPacketText text) {
    if (QFileInfo::exists(out))
        FUZZ_CHECK(DeleteDirectory(ToCp1251(out)));
    FUZZ_CHECK(QDir().mkpath(out));

    THTTPTransferData transfer;
    try {
        transfer.ReadFormFile(ToCp1251(packet), text);
    } catch (const Exception &) {
        return;
    }
    for (const auto &[id, file] : transfer.Files) {
        FUZZ_CHECK(file.Size >= 0);
        FUZZ_CHECK(int64_t(file.Offset) + file.Size <= static_cast<int64_t>(size));
        const std::string destination = ToCp1251(out) + "/" + std::to_string(id);
        try {
            transfer.SaveFile(id, destination);
        } catch (const Exception &) {
            continue;
        }
        FUZZ_CHECK(FileSizeOf(destination) == file.Size);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString packet = ScratchDir() + "/packet.dat";
    const QString out = ScratchDir() + "/out";
    WriteWhole(packet, reinterpret_cast<const char *>(data), size);
    for (const TPacketText text : {TPacketText::Cp1251Refs, TPacketText::Utf8}) {
        ReadAndExtract(packet, out, size, text);
        FUZZ_CHECK(QDir(ScratchDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) ==
                   (QStringList{"out", "packet.dat"}));
    }
    return 0;
}
