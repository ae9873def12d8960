#include "common/Unzip.h"
#include "common/FileUtils.h"
#include "support/AppDirFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <gtest/gtest.h>
#include <utility>
#include <vector>
#include <zip.h>

namespace {

using TEntries = std::vector<std::pair<std::string, std::string>>; // name -> content; "x/" = folder

// Writes a ZIP archive with exactly the given entry names, hostile ones included.
void MakeZip(const std::string &path, const TEntries &entries) {
    int error = 0;
    zip_t *zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const auto &[name, content] : entries) {
        if (!name.empty() && name.back() == '/') {
            ASSERT_GE(zip_dir_add(zip, name.c_str(), ZIP_FL_ENC_RAW), 0) << name;
            continue;
        }
        zip_source_t *source = zip_source_buffer(zip, content.data(), content.size(), 0);
        ASSERT_NE(source, nullptr);
        const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0) << name;
        if (name == "run.sh")
            zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0,
                                             ZIP_OPSYS_UNIX, (0100755u << 16));
    }
    ASSERT_EQ(zip_close(zip), 0);
}

} // namespace

class UnzipTest : public AppDirTest {
protected:
    std::string Target() const { return TAppConfig::Instance().TempPath + "1700000000"; }
};

TEST_F(UnzipTest, UnpacksFoldersAndOverwritesOnlyWithTheOption) {
    const std::string archive = Path("package.zip");
    MakeZip(archive, {{"mess.dat", "<update/>"},
                      {"todo.bat", "exit 0\n"},
                      {"bin/", ""},
                      {"bin/lib/data.txt", "deep"},
                      {"run.sh", "#!/bin/sh\n"}});
    ASSERT_TRUE(Unzip(archive, Target(), " -o "));
    EXPECT_EQ(ReadTextFile(Target() + "/mess.dat"), "<update/>");
    EXPECT_EQ(ReadTextFile(Target() + "/bin/lib/data.txt"), "deep");
    EXPECT_TRUE(QFileInfo(FromCp1251(Target() + "/run.sh")).isExecutable());
    EXPECT_FALSE(QFileInfo(FromCp1251(Target() + "/todo.bat")).isExecutable());

    WriteTextFile(Target() + "/mess.dat", "changed", false);
    EXPECT_FALSE(Unzip(archive, Target(), ""));
    EXPECT_EQ(ReadTextFile(Target() + "/mess.dat"), "changed");
    EXPECT_TRUE(Unzip(archive, Target(), " -o "));
    EXPECT_EQ(ReadTextFile(Target() + "/mess.dat"), "<update/>");
}

TEST_F(UnzipTest, RefusesEntriesThatWouldLandOutsideTheTarget) {
    const char *hostile[] = {"../escape.txt",   "a/../../escape.txt", "..\\escape.txt",
                             "/tmp/escape.txt", "C:/escape.txt",      "ok/.."};
    for (const char *name : hostile) {
        const std::string archive = Path("bad.zip");
        MakeZip(archive, {{"first.txt", "harmless"}, {name, "payload"}});
        EXPECT_FALSE(Unzip(archive, Target(), " -o ")) << name;
        // Nothing at all is unpacked from a refused archive.
        EXPECT_FALSE(QFileInfo::exists(FromCp1251(Target()))) << name;
        EXPECT_FALSE(QFileInfo::exists(FromCp1251(Path("escape.txt")))) << name;
    }
}

TEST_F(UnzipTest, DoesNotWriteThroughALinkInTheTarget) {
    QDir(Dir.path()).mkpath("outside");
    WriteTextFile(Path("outside/victim.txt"), "original", false);
    QDir().mkpath(FromCp1251(Target()));
    ASSERT_TRUE(
        QFile::link(FromCp1251(Path("outside/victim.txt")), FromCp1251(Target() + "/mess.dat")));
    MakeZip(Path("p.zip"), {{"mess.dat", "new"}});
    EXPECT_TRUE(Unzip(Path("p.zip"), Target(), " -o "));
    EXPECT_EQ(ReadTextFile(Path("outside/victim.txt")), "original");
    EXPECT_EQ(ReadTextFile(Target() + "/mess.dat"), "new");

    // A linked folder inside the target is not a way out either.
    ASSERT_TRUE(QFile::link(FromCp1251(Path("outside")), FromCp1251(Target() + "/sub")));
    MakeZip(Path("q.zip"), {{"sub/victim.txt", "new"}, {"sub/other.txt", "new"}});
    EXPECT_FALSE(Unzip(Path("q.zip"), Target(), " -o "));
    EXPECT_EQ(ReadTextFile(Path("outside/victim.txt")), "original");
    EXPECT_FALSE(QFileInfo::exists(FromCp1251(Path("outside/other.txt"))));
}

// Folders used to be created through a linked folder in the target, outside it.
TEST_F(UnzipTest, CreatesNoFolderThroughALinkInTheTarget) {
    QDir(Dir.path()).mkpath("outside");
    QDir().mkpath(FromCp1251(Target()));
    ASSERT_TRUE(QFile::link(FromCp1251(Path("outside")), FromCp1251(Target() + "/link")));
    for (const TEntries &entries :
         {TEntries{{"link/newdir/", ""}}, TEntries{{"link/sub/f.txt", "x"}},
          TEntries{{"link/./deeper/", ""}}}) {
        MakeZip(Path("p.zip"), entries);
        EXPECT_FALSE(Unzip(Path("p.zip"), Target(), " -o ")) << entries[0].first;
        EXPECT_EQ(
            QDir(FromCp1251(Path("outside"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList())
            << entries[0].first;
    }
    // The rest of such an archive still unpacks, and the link stays a link.
    MakeZip(Path("p.zip"), {{"link/newdir/", ""}, {"fine/ok.txt", "ok"}});
    EXPECT_FALSE(Unzip(Path("p.zip"), Target(), " -o "));
    EXPECT_EQ(ReadTextFile(Target() + "/fine/ok.txt"), "ok");
    EXPECT_TRUE(QFileInfo(FromCp1251(Target() + "/link")).isSymLink());
}

TEST_F(UnzipTest, ArchivesBeyondTheLimitsAreRefusedWhole) {
    MakeZip(Path("p.zip"), {{"a.txt", std::string(600, 'a')}, {"b/", ""}, {"b/c.txt", "c"}});
    EXPECT_TRUE(Unzip(Path("p.zip"), Target(), " -o ", 601, 3));
    EXPECT_TRUE(DeleteDirectory(Target()));
    EXPECT_FALSE(Unzip(Path("p.zip"), Target(), " -o ", 600, 3)); // 601 bytes claimed
    EXPECT_FALSE(Unzip(Path("p.zip"), Target(), " -o ", 601, 2)); // 3 entries
    EXPECT_FALSE(QFileInfo::exists(FromCp1251(Target())));
    EXPECT_GE(kUnzipMaxBytes, int64_t(256) << 20);
    EXPECT_GE(kUnzipMaxEntries, 5000);

    // An entry that holds more than its recorded size: no more than the size is written, and
    // the unpacking ends there.
    int error = 0;
    zip_t *zip = zip_open(Path("lie.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    const std::string content(1000, 'L');
    for (const char *name : {"big.txt", "after.txt"}) {
        const zip_int64_t index =
            zip_file_add(zip, name, zip_source_buffer(zip, content.data(), content.size(), 0), 0);
        ASSERT_GE(index, 0);
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(zip), 0);
    QFile file(FromCp1251(Path("lie.zip")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The uncompressed size of the first entry, in its local header and its central record.
    const char small[4] = {10, 0, 0, 0};
    bytes.replace(22, 4, small, 4);
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(central, 0);
    bytes.replace(central + 24, 4, small, 4);
    file.seek(0);
    file.write(bytes);
    file.close();
    EXPECT_FALSE(Unzip(Path("lie.zip"), Target(), " -o "));
    EXPECT_FALSE(ReadZipEntry(Path("lie.zip"), "big.txt", 1 << 20));
    EXPECT_LE(FileSizeOf(Target() + "/big.txt"), 10);
    EXPECT_FALSE(QFileInfo::exists(FromCp1251(Target() + "/after.txt")));
}

// The server checks packages with these before publishing them: they must refuse exactly what the
// unpacking refuses.
TEST_F(UnzipTest, ListingAndReadingAnEntryFollowTheUnpackingRules) {
    MakeZip(Path("p.zip"), {{"mess.dat", "<update/>"}, {"bin/", ""}, {"bin/x.txt", "xyz"}});
    const std::optional<TZipListing> listing = ListZip(Path("p.zip"));
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->Names, (std::vector<std::string>{"mess.dat", "bin/", "bin/x.txt"}));
    EXPECT_EQ(listing->ClaimedBytes, 12);
    EXPECT_EQ(ReadZipEntry(Path("p.zip"), "bin/x.txt", 3), "xyz");
    EXPECT_FALSE(ReadZipEntry(Path("p.zip"), "bin/x.txt", 2));
    EXPECT_FALSE(ReadZipEntry(Path("p.zip"), "x.txt", 100));
    EXPECT_FALSE(ListZip(Path("p.zip"), 11, 10));
    EXPECT_FALSE(ListZip(Path("p.zip"), 100, 2));
    EXPECT_FALSE(ListZip(Path("none.zip")));

    MakeZip(Path("bad.zip"), {{"mess.dat", "<update/>"}, {"../escape.txt", "payload"}});
    EXPECT_FALSE(ListZip(Path("bad.zip")));
    EXPECT_FALSE(ReadZipEntry(Path("bad.zip"), "mess.dat", 100));
}

TEST_F(UnzipTest, MissingOrDamagedArchiveFails) {
    EXPECT_FALSE(Unzip(Path("none.zip"), Target(), " -o "));
    WriteTextFile(Path("broken.zip"), "PK\x03\x04 not really a zip", false);
    EXPECT_FALSE(Unzip(Path("broken.zip"), Target(), " -o "));
}

TEST_F(UnzipTest, CyrillicEntryNamesAreReadAsTheirArchiverWroteThem) {
    struct Case {
        const char *Raw; // the name's bytes in the archive
        zip_flags_t Encoding;
        zip_uint8_t System;
        const char *Expected; // UTF-8
    };
    const Case cases[] = {
        // Archivers of the reference platform: unmarked, in the OEM code page 866.
        {"\x91\xAF\xE0\xA0\xA2\xAA\xA0.txt", ZIP_FL_ENC_CP437, ZIP_OPSYS_DOS, "Справка.txt"},
        {"\x84\xA0\xAD\xAD\xEB\xA5/\x92\xA5\xAA\xE1\xE2.txt", ZIP_FL_ENC_CP437,
         ZIP_OPSYS_WINDOWS_NTFS, "Данные/Текст.txt"},
        // Marked as UTF-8, whatever the system; plain ASCII.
        {"Отчёт.txt", ZIP_FL_ENC_UTF_8, ZIP_OPSYS_DOS, "Отчёт.txt"},
        {"Отчёт2.txt", ZIP_FL_ENC_GUESS, ZIP_OPSYS_UNIX, "Отчёт2.txt"},
        {"plain.txt", ZIP_FL_ENC_CP437, ZIP_OPSYS_DOS, "plain.txt"},
    };
    const std::string archive = Path("names.zip");
    int error = 0;
    zip_t *zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const Case &c : cases) {
        zip_source_t *source = zip_source_buffer(zip, c.Expected, std::strlen(c.Expected), 0);
        const zip_int64_t index = zip_file_add(zip, c.Raw, source, c.Encoding);
        ASSERT_GE(index, 0) << c.Expected;
        zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, c.System, 0);
    }
    ASSERT_EQ(zip_close(zip), 0);

    ASSERT_TRUE(Unzip(archive, Target(), " -o "));
    for (const Case &c : cases) {
        const QString file = FromCp1251(Target()) + "/" + QString::fromUtf8(c.Expected);
        EXPECT_TRUE(QFileInfo(file).isFile()) << c.Expected;
    }
    EXPECT_EQ(QDir(FromCp1251(Target())).entryList(QDir::Files).size(), 4);
}
