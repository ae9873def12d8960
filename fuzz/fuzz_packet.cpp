// The packet reader: ReadFormFile of arbitrary bytes, then SaveFile of every attachment id into
// a folder of its own. Damaged packets are refused with Exception; nothing is ever written
// outside that folder, and every saved file has the size its table gave.
#include "FuzzSupport.h"

#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "common/FileUtils.h"
#include "common/TAppConfig.h"
#include "transport/THTTPTransferData.h"

#include <QDir>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString packet = ScratchDir() + "/packet.dat";
    const QString out = ScratchDir() + "/out";
    // A refused packet is logged into the application folder: a scratch one, emptied each time.
    const QString app = ScratchDir() + "/app";
    static const bool configured = [&] {
        FUZZ_CHECK(QDir().mkpath(app));
        TAppConfig::Instance().Init(ToCp1251(app));
        return true;
    }();
    (void)configured;
    QFile::remove(app + "/log.txt");
    WriteWhole(packet, reinterpret_cast<const char *>(data), size);
    if (QFileInfo::exists(out))
        FUZZ_CHECK(DeleteDirectory(ToCp1251(out)));
    FUZZ_CHECK(QDir().mkpath(out));

    THTTPTransferData transfer;
    try {
        transfer.ReadFormFile(ToCp1251(packet));
    } catch (const Exception &) {
        return 0;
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
    FUZZ_CHECK(QDir(ScratchDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) ==
               (QStringList{"app", "out", "packet.dat"}));
    FUZZ_CHECK(QDir(app).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) == QStringList{} ||
               QDir(app).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) ==
                   QStringList{"log.txt"});
    return 0;
}
