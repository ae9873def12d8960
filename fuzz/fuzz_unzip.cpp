// Unzip of arbitrary archives into a target that already holds symbolic links leading out of
// it (to a folder, to a file, to the folder above): nothing is ever created or changed outside
// the target.
#include "FuzzSupport.h"

#include "common/Cp1251.h"
#include "common/FileUtils.h"
#include "common/Unzip.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <string>

namespace {

QStringList Entries(const QString &folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const QString base = ScratchDir() + "/unzip";
    const QString outside = base + "/outside";
    const QString target = base + "/target";
    const QString archive = base + "/in.zip";
    static const bool prepared = [&] {
        FUZZ_CHECK(QDir().mkpath(outside));
        WriteWhole(outside + "/victim", "original", 8);
        return true;
    }();
    (void)prepared;

    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        FUZZ_CHECK(DeleteDirectory(ToCp1251(target)));
    FUZZ_CHECK(QDir().mkpath(target));
    FUZZ_CHECK(QFile::link(outside, target + "/link"));
    FUZZ_CHECK(QFile::link(outside + "/victim", target + "/flink"));
    FUZZ_CHECK(QFile::link(base, target + "/up"));
    WriteWhole(archive, reinterpret_cast<const char *>(data) + 1, size - 1);

    const std::string options = (data[0] & 1) ? " -o " : "";
    Unzip(ToCp1251(archive), ToCp1251(target), options, 1 << 20, 64);

    FUZZ_CHECK(Entries(ScratchDir()) == QStringList{"unzip"});
    FUZZ_CHECK(Entries(base) == (QStringList{"in.zip", "outside", "target"}));
    FUZZ_CHECK(Entries(outside) == QStringList{"victim"});
    QFile victim(outside + "/victim");
    FUZZ_CHECK(victim.open(QIODevice::ReadOnly) && victim.readAll() == "original");
    return 0;
}
