#include "support/PackageKit.h"
#include "support/ReadOnlyFolder.h"

#include "common/Cp1251.h"
#include "common/TAppConfig.h"
#include "common/TFEvent.h"
#include "common/TParamMap.h"
#include "common/TimeUtils.h"
#include "common/Unzip.h"
#include "updater/TUpdater.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

using namespace packagekit;

namespace {

std::string Ru(const char *utf8) {
    return ToCp1251(QString::fromUtf8(utf8));
}

const std::string kStart = Ru("Инициализируем процесс обновления приложения");
const std::string kUnpackError = Ru("Ошибка распаковки пакета");
const std::string kVersionError = Ru("Невозможно обновить программу из-за несовпадения версий");
const std::string kScriptError = Ru("Ошибка выполнения обновления");

std::string IntegrityError(const std::string &package) {
    return Ru("Ошибка целостности файла обновления ") + package + "/mess.dat";
}
std::string Success(const std::string &from, const std::string &to) {
    return Ru("Программа обновлена с ") + from + Ru(" до ") + to;
}

// The messages of the log, in order, without their date and time.
std::vector<std::string> LogMessages(const std::string &log) {
    const std::vector<std::string> known = {kStart, kUnpackError, kVersionError, kScriptError};
    std::vector<std::string> messages;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Every message the installer writes starts with one of these words.
        for (const char *word :
             {"Инициализируем", "Ошибка", "Невозможно", "Программа", "Не удалось удалить"}) {
            const std::size_t at = line.find(" " + Ru(word));
            if (at != std::string::npos) {
                messages.push_back(line.substr(at + 1));
                break;
            }
        }
    }
    return messages;
}

struct ErrorSink {
    std::vector<std::pair<int, std::string>> Errors;
    void OnError(TFEvent *event) {
        const auto *error = static_cast<TErrorEvent *>(event);
        Errors.emplace_back(error->Code, error->Message);
    }
};

class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override { TAppConfig::Instance().Init(App.AppPath); }

    // One run of a fresh installer, as both programs do it; returns the error events.
    std::vector<std::pair<int, std::string>> Run(bool launcherMode) {
        ErrorSink sink;
        TUpdater updater(launcherMode);
        updater.DeclareEvent(evError, &ErrorSink::OnError, &sink);
        updater.Run();
        return sink.Errors;
    }

    void SetVersion(const std::string &version) {
        WriteFile(App.AppPath + "conf.ini", "ApplicationVersion=" + version + "\n");
    }
    std::string Version() {
        return TAppConfig::Instance().ReadString("ApplicationVersion", "", false);
    }
    // Where a package that failed is kept.
    std::string Failed(const std::string &name) { return App.Updates() + "failed/" + name; }
    // No working folder may survive a package's processing.
    void ExpectNoWorkFolder() { EXPECT_TRUE(ListDir(App.Temp()).empty()) << App.Temp(); }

    TestAppDir App;
};

using Errors = std::vector<std::pair<int, std::string>>;

TEST_F(UpdaterTest, NothingToInstallTouchesNothing) {
    for (bool launcherMode : {false, true})
        EXPECT_TRUE(Run(launcherMode).empty());
    WriteFile(App.Updates() + "readme.txt", "not a package");
    WriteFile(App.Updates() + "old.zip.bak", "not a package either");
    for (bool launcherMode : {false, true})
        EXPECT_TRUE(Run(launcherMode).empty());
    EXPECT_FALSE(Exists(App.AppPath + "log.txt"));
    EXPECT_FALSE(Exists(App.AppPath + "conf.ini"));
    EXPECT_FALSE(Exists(App.Temp()));
}

// Who installs which package; a package that stays for the other program (or for none) leaves
// the one that builds on it waiting, silently.
TEST(UpdaterUpdateTime, DecidesWhichProgramInstallsAndLaterPackagesWaitForIt) {
    struct Case {
        std::string updateTime;
        bool launcherMode;
        bool installed;
    };
    const Case cases[] = {
        {"0", true, true},   {"0", false, false}, {"1", true, true},  {"1", false, true},
        {"2", true, false},  {"2", false, true},  {"3", true, false}, {"3", false, false},
        {"-1", true, false}, {" 2", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("UpdateTime '" + c.updateTime + "', launcher " +
                     std::to_string(c.launcherMode));
        TestAppDir app;
        TAppConfig::Instance().Init(app.AppPath);
        WriteFile(app.AppPath + "conf.ini", "ApplicationVersion=1.0\n");
        const std::string first = app.AddPackage("a.zip", c.updateTime, "1.0", "1.1");
        const std::string second = app.AddPackage("b.zip", "1", "1.1", "1.2");

        ErrorSink sink;
        TUpdater updater(c.launcherMode);
        updater.DeclareEvent(evError, &ErrorSink::OnError, &sink);
        updater.Run();

        EXPECT_TRUE(sink.Errors.empty());
        EXPECT_TRUE(ListDir(app.Temp()).empty());
        const std::vector<std::string> log = LogMessages(app.Log());
        if (c.installed) {
            EXPECT_EQ(TAppConfig::Instance().ReadString("ApplicationVersion", "", false), "1.2");
            EXPECT_FALSE(Exists(first));
            EXPECT_FALSE(Exists(second));
            EXPECT_EQ(log, (std::vector<std::string>{kStart, Success("1.0", "1.1"), kStart,
                                                     Success("1.1", "1.2")}));
        } else {
            // Skipped silently; the later package waits for the version the first one brings.
            EXPECT_EQ(TAppConfig::Instance().ReadString("ApplicationVersion", "", false), "1.0");
            EXPECT_TRUE(Exists(first));
            EXPECT_TRUE(Exists(second));
            EXPECT_EQ(log, (std::vector<std::string>{kStart, kStart}));
            EXPECT_FALSE(Exists(app.AppPath + "todo_args.txt"));
        }
    }
}

// A chain installs whatever order the listing gives its packages.
TEST_F(UpdaterTest, ChainListedBackwardsInstallsWholeInOneRun) {
    SetVersion("1.0");
    const std::string later = App.AddPackage("a_to_1.2.zip", "1", "1.1", "1.2");
    const std::string earlier = App.AddPackage("b_to_1.1.zip", "1", "1.0", "1.1");
    EXPECT_TRUE(Run(false).empty());
    EXPECT_EQ(Version(), "1.2");
    EXPECT_FALSE(Exists(later));
    EXPECT_FALSE(Exists(earlier));
    ExpectNoWorkFolder();
    EXPECT_EQ(LogMessages(App.Log()),
              (std::vector<std::string>{kStart, kStart, Success("1.0", "1.1"), kStart,
                                        Success("1.1", "1.2")}));
}

// Packages never block each other: whatever is wrong with the first, the good one after it
// installs. The first goes where it belongs, with its signature file. One whose signature does
// not hold is never opened: its script never runs.
TEST_F(UpdaterTest, WhateverIsWrongWithAPackageTheGoodOneAfterItInstalls) {
    const std::string hang = "sleep 60 &\nsleep 60\n";
    // What the first package would do if it were ever unpacked and run.
    const Entries intruder = {{"mess.dat", MessDat("1", "1.1", "1.2")},
                              {"todo.bat", TodoScript(0, "echo ran > \"$1intruder.txt\"\n")}};
    const Errors refused = {{TUpdater::kSignatureRefused, TUpdater::RefusedText()}};
    const std::string a = App.Updates() + "a.zip";
    const std::string aSignature = a + kSignatureSuffix;
    enum class Signature { Vendor, None, Stranger, OtherPackage, Truncated, ChangedAfter };
    struct Case {
        const char *Name;
        Entries Package;    // "a.zip", listed before the good "b.zip"; none: not an archive
        Errors Expected;    // dispatched
        const char *Logged; // a text the log holds
        bool MovedAside;    // to "updates/failed/"; otherwise removed
        Signature Signed = Signature::Vendor;
    };
    const Case cases[] = {
        {"already installed",
         {{"mess.dat", MessDat("1", "1.0", "1.1")}, {"todo.bat", TodoScript(0)}},
         {},
         "уже установлена",
         false},
        {"an older version",
         {{"mess.dat", MessDat("1", "0.9", "1.0")}, {"todo.bat", TodoScript(0)}},
         {},
         "уже установлена",
         false},
        {"wrong base",
         {{"mess.dat", MessDat("1", "2.0", "2.1")}, {"todo.bat", TodoScript(0)}},
         {{2, kVersionError}},
         "Невозможно обновить",
         true},
        {"broken zip", {}, {{0, kUnpackError}}, "Ошибка распаковки", true},
        {"failing script",
         {{"mess.dat", MessDat("1", "1.1", "1.2")}, {"todo.bat", TodoScript(1)}},
         {{3, kScriptError}},
         "Ошибка выполнения обновления",
         true},
        {"hanging script",
         {{"mess.dat", MessDat("1", "1.1", "1.2")}, {"todo.bat", hang}},
         {{3, kScriptError}},
         "не завершился за",
         true},
        {"unsigned", intruder, refused, "нет файла подписи", true, Signature::None},
        {"signed with another key", intruder, refused, "подпись не подходит", true,
         Signature::Stranger},
        {"the signature of another package", intruder, refused, "подпись не подходит", true,
         Signature::OtherPackage},
        {"a truncated signature", intruder, refused, "32 байт вместо 64", true,
         Signature::Truncated},
        {"changed after signing", intruder, refused, "подпись не подходит", true,
         Signature::ChangedAfter},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove_all(App.Updates());
        std::filesystem::remove(App.AppPath + "log.txt");
        SetVersion("1.1");
        if (c.Package.empty()) {
            WriteFile(a, "PK\x03\x04 cut short");
            TestSigningKey::Vendor().Sign(a);
        } else if (c.Signed == Signature::ChangedAfter) {
            // Signed as a harmless package, then replaced by another one.
            App.AddPackage("a.zip", "1", "1.1", "1.2");
            WriteZip(a, c.Package);
        } else {
            App.AddPackage("a.zip", c.Package);
        }
        App.AddPackage("b.zip", "1", "1.1", "1.2");
        switch (c.Signed) {
        case Signature::None:
            std::filesystem::remove(aSignature);
            break;
        case Signature::Stranger:
            TestSigningKey().Sign(a);
            break;
        case Signature::OtherPackage:
            std::filesystem::copy_file(App.Updates() + "b.zip.sig", aSignature,
                                       std::filesystem::copy_options::overwrite_existing);
            break;
        case Signature::Truncated:
            WriteFile(aSignature, ReadFile(aSignature).substr(0, 32));
            break;
        case Signature::Vendor:
        case Signature::ChangedAfter:
            break;
        }

        ErrorSink sink;
        TUpdater updater(false);
        updater.ScriptTimeLimitMs = 300;
        updater.DeclareEvent(evError, &ErrorSink::OnError, &sink);
        updater.Run();

        EXPECT_EQ(sink.Errors, c.Expected);
        EXPECT_EQ(Version(), "1.2");
        EXPECT_FALSE(Exists(App.AppPath + "intruder.txt"));
        EXPECT_EQ(ListDir(App.Updates()),
                  c.MovedAside ? std::vector<std::string>{"failed"} : std::vector<std::string>{});
        if (c.MovedAside) {
            std::vector<std::string> failed = ListDir(App.Updates() + "failed");
            std::sort(failed.begin(), failed.end());
            const std::vector<std::string> expected =
                c.Signed == Signature::None ? std::vector<std::string>{"a.zip"}
                                            : std::vector<std::string>{"a.zip", "a.zip.sig"};
            EXPECT_EQ(failed, expected);
        }
        EXPECT_NE(App.Log().find(Ru(c.Logged)), std::string::npos) << App.Log();
        ExpectNoWorkFolder();
    }
}

// A build without the vendor's key installs as before, signed or not.
TEST_F(UpdaterTest, WithoutABuiltInKeyPackagesInstallUnverified) {
    const ScopedUpdateKey none(std::nullopt);
    EXPECT_FALSE(TUpdater::Verifies());
    SetVersion("1.0");
    App.AddPackage("a.zip", "1", "1.0", "1.1");
    App.AddPackage("b.zip", "1", "1.1", "1.2");
    std::filesystem::remove(App.Updates() + "a.zip.sig");
    WriteFile(App.Updates() + "b.zip.sig", "not a signature");
    EXPECT_TRUE(Run(false).empty());
    EXPECT_EQ(Version(), "1.2");
    EXPECT_TRUE(ListDir(App.Updates()).empty());
}

// An installed package that cannot be removed is reported, and at the next run it is not
// installed again: its version is there already.
TEST_F(UpdaterTest, AnInstalledPackageThatCannotBeRemovedIsReportedAndNotInstalledAgain) {
    SetVersion("1.0");
    const std::string package = App.AddPackage("a.zip", "1", "1.0", "1.1");
    const std::string removalError =
        Ru("Не удалось удалить установленный пакет обновления ") + package;
    ReadOnlyFolder locked(FromCp1251(App.Updates()));
    if (!locked.IsEffective())
        GTEST_SKIP() << "this process writes into any folder";

    EXPECT_EQ(Run(false), (Errors{{4, removalError}}));
    EXPECT_EQ(Version(), "1.1");
    EXPECT_TRUE(Exists(package));
    EXPECT_EQ(LogMessages(App.Log()),
              (std::vector<std::string>{kStart, Success("1.0", "1.1"), removalError}));

    std::filesystem::remove(App.AppPath + "todo_args.txt");
    EXPECT_EQ(Run(false), (Errors{{4, removalError}}));
    EXPECT_FALSE(Exists(App.AppPath + "todo_args.txt")); // the script did not run again
    EXPECT_EQ(Version(), "1.1");
}

TEST_F(UpdaterTest, FreshInstallationReadsVersionZero) {
    App.AddPackage("a.zip", "1", "1.0", "1.1");
    EXPECT_EQ(Run(true), (Errors{{2, kVersionError}}));
    EXPECT_EQ(App.ConfIni(), "ApplicationVersion=0\n");
    EXPECT_TRUE(Exists(Failed("a.zip")));

    const std::string fromZero = App.AddPackage("b.zip", "1", "0", "1.0");
    EXPECT_TRUE(Run(true).empty());
    EXPECT_EQ(Version(), "1.0");
    EXPECT_FALSE(Exists(fromZero));
}

TEST_F(UpdaterTest, SuccessfulInstallationRecordsEverythingAndCleansUp) {
    SetVersion("1.0");
    const std::string package = App.AddPackage("pkg.zip", "1", "1.0", "1.1");
    EXPECT_TRUE(TUpdater(false).InstallPackage(package));

    EXPECT_EQ(Version(), "1.1");
    EXPECT_FALSE(TAppConfig::Instance().ReadString("LastAppUpdateTime", "", true).empty());
    EXPECT_FALSE(Exists(package));
    ExpectNoWorkFolder();
    EXPECT_EQ(LogMessages(App.Log()), (std::vector<std::string>{kStart, Success("1.0", "1.1")}));

    const std::string output = ReadFile(App.AppPath + "update.log");
    EXPECT_NE(output.find("installing into " + App.AppPath), std::string::npos) << output;
    EXPECT_NE(output.find("warning on stderr"), std::string::npos) << output;

    // The script gets the application directory and its own unpacked folder, each ending with '/',
    // and can find the rest of the package there.
    const std::string args = ReadFile(App.AppPath + "todo_args.txt");
    const std::size_t bar = args.find('|');
    ASSERT_NE(bar, std::string::npos) << args;
    EXPECT_EQ(args.substr(0, bar), App.AppPath);
    const std::string work = args.substr(bar + 1);
    ASSERT_TRUE(work.starts_with(App.Temp())) << work;
    const std::string stamp = work.substr(App.Temp().size());
    EXPECT_EQ(stamp.back(), '/');
    EXPECT_TRUE(std::all_of(stamp.begin(), stamp.end() - 1, ::isdigit)) << stamp;
}

// What the program tells the user rests on these: how many packages went in, and which one a
// failure belongs to.
TEST_F(UpdaterTest, CountsWhatItInstalledAndNamesThePackageOfAFailure) {
    SetVersion("1.0");
    const std::string first = App.AddPackage("a.zip", "1", "1.0", "1.1");
    const std::string second = App.AddPackage("b.zip", "1", "1.1", "1.2", /*exitCode=*/1);
    TUpdater updater(false);
    struct Sink {
        TUpdater *Updater;
        std::vector<std::string> Packages;
        void OnError(TFEvent *) { Packages.push_back(Updater->CurrentPackage()); }
    } sink{&updater, {}};
    updater.DeclareEvent(evError, &Sink::OnError, &sink);
    updater.Run();
    EXPECT_EQ(updater.InstalledCount(), 1);
    EXPECT_EQ(sink.Packages, std::vector<std::string>{second});
    EXPECT_EQ(updater.CurrentPackage(), "");
    EXPECT_FALSE(Exists(first));

    // A package for the launcher only is not installed here, and not counted.
    const std::string launcherOnly = App.AddPackage("c.zip", "0", "1.1", "1.2");
    TUpdater again(false);
    EXPECT_FALSE(again.InstallPackage(launcherOnly));
    EXPECT_EQ(again.InstalledCount(), 0);
}

TEST_F(UpdaterTest, PackageContentReachesTheScript) {
    SetVersion("1.0");
    App.AddPackage("pkg.zip", {{"mess.dat", MessDat("2", "1.0", "1.1")},
                               {"todo.bat", TodoScript(0, "cp \"$2bin/tool\" \"$1tool\"\n")},
                               {"bin/tool", "new tool\n"}});
    EXPECT_TRUE(Run(false).empty());
    EXPECT_EQ(ReadFile(App.AppPath + "tool"), "new tool\n");
}

TEST_F(UpdaterTest, AFailingScriptMovesItsPackageAsideAndTheNextInstalls) {
    SetVersion("1.0");
    const std::string package = App.AddPackage("pkg.zip", "1", "1.0", "1.1", /*exitCode=*/1);
    const std::string next = App.AddPackage("pkg2.zip", "1", "1.0", "1.1");
    EXPECT_EQ(Run(true), (Errors{{3, kScriptError}}));
    EXPECT_EQ(Version(), "1.1");
    EXPECT_FALSE(Exists(package));
    EXPECT_TRUE(Exists(Failed("pkg.zip")));
    EXPECT_FALSE(Exists(next));
    ExpectNoWorkFolder();
    EXPECT_EQ(LogMessages(App.Log()),
              (std::vector<std::string>{kStart, kScriptError, kStart, Success("1.0", "1.1")}));
}

TEST_F(UpdaterTest, PackageWithoutScriptFailsAndKeepsTheLastUpdateLog) {
    SetVersion("1.0");
    WriteFile(App.AppPath + "update.log", "output of the last update\n");
    const std::string package =
        App.AddPackage("pkg.zip", {{"mess.dat", MessDat("1", "1.0", "1.1")}});
    EXPECT_EQ(Run(false), (Errors{{3, kScriptError}}));
    EXPECT_EQ(Version(), "1.0");
    EXPECT_TRUE(Exists(Failed("pkg.zip")));
    EXPECT_EQ(ReadFile(App.AppPath + "update.log"), "output of the last update\n");
    ExpectNoWorkFolder();
}

// A package whose control file is missing or cannot be understood is an integrity error: it is
// reported, the working folder goes, the package is moved aside, and the next one installs.
TEST_F(UpdaterTest, MissingOrMalformedControlFileIsAnIntegrityError) {
    const std::pair<const char *, Entries> cases[] = {
        {"no mess.dat", {{"todo.bat", TodoScript(0)}}},
        {"mess.dat in a subfolder",
         {{"pkg/mess.dat", MessDat("1", "0", "1")}, {"todo.bat", TodoScript(0)}}},
        {"not XML",
         {{"mess.dat", "<update><UpdateTime>1</UpdateTime>"}, {"todo.bat", TodoScript(0)}}},
        {"empty", {{"mess.dat", ""}, {"todo.bat", TodoScript(0)}}},
        {"no UpdateTime",
         {{"mess.dat", "<update><UpdateFromVer>0</UpdateFromVer></update>"},
          {"todo.bat", TodoScript(0)}}},
        {"UpdateTime not a number",
         {{"mess.dat", MessDat("one", "0", "1")}, {"todo.bat", TodoScript(0)}}},
        {"UpdateTime with trailing text",
         {{"mess.dat", MessDat("1x", "0", "1")}, {"todo.bat", TodoScript(0)}}},
        {"UpdateTime too large",
         {{"mess.dat", MessDat("99999999999", "0", "1")}, {"todo.bat", TodoScript(0)}}},
        {"wrong document element",
         {{"mess.dat", "<updates><UpdateTime>1</UpdateTime></updates>"},
          {"todo.bat", TodoScript(0)}}},
        {"a version with a control character",
         {{"mess.dat", MessDat("1", "0", "1.1&#1;")}, {"todo.bat", TodoScript(0)}}},
        {"a version longer than 64 bytes",
         {{"mess.dat", MessDat("1", "0", std::string(65, '1'))}, {"todo.bat", TodoScript(0)}}},
    };
    for (const auto &[name, entries] : cases) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(App.Updates());
        SetVersion("0");
        const std::string package = App.AddPackage("a.zip", entries);
        const std::string next = App.AddPackage("b.zip", {{"mess.dat", MessDat("1", "0", "1.0")},
                                                          {"todo.bat", "echo b > \"$1b.txt\"\n"}});
        EXPECT_EQ(Run(false), (Errors{{1, IntegrityError(package)}}));
        EXPECT_FALSE(Exists(package));
        EXPECT_TRUE(Exists(Failed("a.zip")));
        EXPECT_EQ(Version(), "1.0");
        EXPECT_FALSE(Exists(next));
        ExpectNoWorkFolder();
        EXPECT_FALSE(Exists(App.AppPath + "todo_args.txt"));
    }
}

TEST_F(UpdaterTest, PackageThatCannotBeUnpackedSafelyIsAnUnpackingError) {
    const std::pair<const char *, Entries> cases[] = {
        {"entry escaping the working folder",
         {{"mess.dat", MessDat("1", "0", "1")},
          {"todo.bat", TodoScript(0)},
          {"../../escaped.txt", "outside"}}},
        {"absolute entry",
         {{"mess.dat", MessDat("1", "0", "1")},
          {"todo.bat", TodoScript(0)},
          {App.AppPath + "absolute.txt", "outside"}}},
    };
    for (const auto &[name, entries] : cases) {
        SCOPED_TRACE(name);
        const std::string package = App.AddPackage("a.zip", entries);
        EXPECT_EQ(Run(false), (Errors{{0, kUnpackError}}));
        EXPECT_FALSE(Exists(package));
        EXPECT_TRUE(Exists(Failed("a.zip")));
    }
    WriteFile(App.Updates() + "a.zip", "this is not a ZIP archive");
    TestSigningKey::Vendor().Sign(App.Updates() + "a.zip");
    EXPECT_EQ(Run(false), (Errors{{0, kUnpackError}}));
    EXPECT_EQ(ReadFile(Failed("a.zip")), "this is not a ZIP archive");

    EXPECT_FALSE(Exists(App.AppPath + "escaped.txt"));
    EXPECT_FALSE(Exists(App.AppPath + "absolute.txt"));
    EXPECT_FALSE(Exists(App.AppPath + "todo_args.txt"));
    ExpectNoWorkFolder();
    EXPECT_EQ(LogMessages(App.Log()),
              (std::vector<std::string>{kStart, kUnpackError, kStart, kUnpackError, kStart,
                                        kUnpackError}));
}

TEST_F(UpdaterTest, LeftoverWorkFolderDoesNotLeakIntoPackage) {
    // A stale folder from an interrupted run, with a control file this package does not have.
    // Its name is the current second, which the next installation would reuse.
    const std::string stale = App.Temp() + std::to_string(UnixTimeNow()) + "/";
    WriteFile(stale + "mess.dat", MessDat("1", "0", "1.0"));
    WriteFile(stale + "todo.bat", TodoScript(0));
    const std::string package = App.AddPackage("a.zip", {{"todo.bat", TodoScript(0)}});
    std::vector<std::pair<int, std::string>> errors = Run(false);
    // The second may have turned over meanwhile; either way nothing stale may be installed.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, 1);
    EXPECT_FALSE(Exists(App.AppPath + "todo_args.txt"));
    EXPECT_FALSE(Exists(package));
}

} // namespace

namespace {

// What reaches "conf.ini" from a package must not become settings of its own; what a package
// unpacks is bounded; and nothing that goes wrong inside an installation escapes the installer.
TEST_F(UpdaterTest, HostilePackagesEndOnTheFailurePath) {
    SetVersion("1.0");
    const std::string padding = "<!--" + std::string(64 * 1024, ' ') + "-->\n";
    Entries manyEntries = {{"mess.dat", MessDat("1", "1.0", "1.1")}, {"todo.bat", TodoScript(0)}};
    for (int i = 0; i < kUnzipMaxEntries; ++i)
        manyEntries.emplace_back("f/" + std::to_string(i), "");
    const std::pair<const char *, Entries> cases[] = {
        {"a version that would add settings",
         {{"mess.dat", MessDat("1", "1.0", "1.1\nExeName=evil\nProxyHost=evil")},
          {"todo.bat", TodoScript(0)}}},
        {"a control file larger than any real one",
         {{"mess.dat", padding + MessDat("1", "1.0", "1.1")}, {"todo.bat", TodoScript(0)}}},
        {"too many entries", manyEntries},
    };
    const std::vector<int> codes = {1, 1, 0};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].first);
        std::filesystem::remove_all(App.Updates());
        const std::string package = App.AddPackage("a.zip", cases[i].second);
        const Errors errors = Run(true);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].first, codes[i]);
        EXPECT_TRUE(Exists(Failed("a.zip")));
        EXPECT_FALSE(Exists(App.AppPath + "todo_args.txt"));
        ExpectNoWorkFolder();
    }
    EXPECT_EQ(App.ConfIni(), "ApplicationVersion=1.0\n");

    // Exceptions inside the steps: settings that cannot be read (version check, code 2), a log
    // that cannot be written (script, code 3). The fault is the installation's, not the
    // package's: it stays for the next run.
    struct Step {
        const char *Name;
        std::function<void()> Break, Mend;
        int Code;
    };
    const Step steps[] = {
        {"conf.ini too large to be settings",
         [&] { WriteFile(App.AppPath + "conf.ini", std::string(kSettingsFileLimit + 1, '#')); },
         [&] { SetVersion("1.0"); }, 2},
        {"update.log cannot be written",
         [&] { std::filesystem::create_directories(App.AppPath + "update.log/blocked"); },
         [&] { std::filesystem::remove_all(App.AppPath + "update.log"); }, 3},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.Name);
        std::filesystem::remove_all(App.Updates());
        const std::string package = App.AddPackage("a.zip", "1", "1.0", "1.1");
        step.Break();
        Errors errors;
        EXPECT_NO_THROW(errors = Run(false));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].first, step.Code);
        EXPECT_TRUE(Exists(package));
        ExpectNoWorkFolder();
        step.Mend();
        EXPECT_EQ(Version(), "1.0");
    }
}

} // namespace
