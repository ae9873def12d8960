#include "common/FileUtils.h"
#include "common/TExtIniFile.h"
#include "common/TSecureFileStream.h"
#include "common/TXOREncryptor.h"
#include "support/AppDirFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kSettingsKey = Cp("kwpqmzrtnbxy8106725190617пешкурмяlokij&!^*gzcmwq");

std::string Descramble(const std::string &bytes) {
    std::string plain(bytes.size(), '\0');
    TXOREncryptor(kSettingsKey)
        .Decrypt(bytes.data(), plain.data(), static_cast<int64_t>(bytes.size()), 0);
    return plain;
}

void SetMode(const QString &path, unsigned mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Runs work in a child process that file permissions apply to: a child of root becomes "nobody"
// (root ignores them), anyone else stays who they are. True when work gave true.
bool WithoutPrivileges(const std::function<bool()> &work) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        bool ok = false;
        try {
            ok = work();
        } catch (...) {
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

std::string Fixture(const std::string &name) {
    return ReadTextFile(std::string(VELMORA_FIXTURES) + "/settings/" + name);
}

} // namespace

TEST(ParamText, LoaderQuirksAreKept) {
    struct Case {
        const char *Text;
        TParamMap Expected;
    };
    const Case cases[] = {
        {"", {}},
        {"Key=value\nOther=2\n", {{"Key", "value"}, {"Other", "2"}}},
        {"Key=value", {{"Key", "value"}}},                          // no final line feed
        {"Key=a=b=c\n", {{"Key", "a=b=c"}}},                        // "=" inside a value
        {"Key=v\r\nNext=w\r\n", {{"Key", "v\r"}, {"Next", "w\r"}}}, // CR stays in the value
        {"a=1\nab=2\n=3\n", {{"ab", "2"}}}, // keys under two characters skipped
        {"Key=\n", {{"Key", ""}}},
        {"Key=old\nKey=new\n", {{"Key", "new"}}},             // a later line wins
        {"junk\nKey=v\n", {{"junk\nKey", ""}, {"Key", "v"}}}, // a line without "=" is joined
        {"junk\nno equals at all\n", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextToParams(c.Text), c.Expected) << c.Text;
}

TEST(ParamText, WrittenInByteOrderOfKeys) {
    TParamMap params;
    for (const char *key :
         {"firstLaunch", "ProxyEnabled", "LastSMState", "lpuName", "ApplicationId"})
        params[key] = "1";
    params[Cp("Ключ")] = "2"; // code page 1251 bytes sort after every Latin letter
    EXPECT_EQ(ParamsToText(params),
              "ApplicationId=1\nLastSMState=1\nProxyEnabled=1\nfirstLaunch=1\n"
              "lpuName=1\n" +
                  Cp("Ключ") + "=2\n");
}

class Settings : public AppDirTest {
protected:
    TAppConfig &Config() { return TAppConfig::Instance(); }
    bool Exists(const std::string &name) const { return QFileInfo::exists(FromCp1251(Path(name))); }
};

TEST_F(Settings, PathsEndWithTheSeparator) {
    const std::string dir = ToCp1251(Dir.path());
    for (const std::string &given : {dir, dir + "/"}) {
        Config().Init(given);
        EXPECT_EQ(Config().AppPath, dir + "/");
        EXPECT_EQ(Config().TempPath, dir + "/temp/");
        EXPECT_EQ(Config().UserIniPath, dir + "/conf.ini");
        EXPECT_EQ(Config().SecureIniPath, dir + "/sini.dat");
    }
}

TEST_F(Settings, ReadWithDefaultStoresItAndEmptyDefaultStoresNothing) {
    EXPECT_EQ(Config().ReadString("ProxyHost", "", true), "");
    EXPECT_FALSE(Exists("sini.dat"));

    EXPECT_TRUE(Config().ReadBool("firstLaunch", true, true));
    EXPECT_EQ(Descramble(ReadTextFile(Path("sini.dat"))), "firstLaunch=true\n");

    EXPECT_EQ(Config().ReadString("ApplicationVersion", "0", false), "0");
    EXPECT_EQ(Config().ReadInteger("ProxyPort", 0, false), 0);
    EXPECT_EQ(ReadTextFile(Path("conf.ini")), "ApplicationVersion=0\nProxyPort=0\n");

    // An empty stored value counts as missing when a default is given.
    WriteTextFile(Path("conf.ini"), "ExeName=\n", false);
    EXPECT_EQ(Config().ReadString("ExeName", "0", false), "0");
    EXPECT_EQ(ReadTextFile(Path("conf.ini")), "ExeName=0\n");
}

TEST_F(Settings, TypedValuesRoundTripAndBadTextsRaise) {
    Config().WriteInteger("LastSMState", -17, true);
    Config().WriteBool("ProxyEnabled", true, true);
    Config().WriteBool("ErrorReport", false, false);
    EXPECT_EQ(Config().ReadInteger("LastSMState", 0, true), -17);
    EXPECT_TRUE(Config().ReadBool("ProxyEnabled", false, true));
    EXPECT_FALSE(Config().ReadBool("ErrorReport", true, false));
    EXPECT_EQ(Descramble(ReadTextFile(Path("sini.dat"))), "LastSMState=-17\nProxyEnabled=true\n");

    struct BoolCase {
        const char *Text;
        bool Expected;
    };
    for (const BoolCase &c : {BoolCase{"TRUE", true},
                              {"False", false},
                              {"0", false},
                              {"2", true},
                              {"-1", true},
                              {"0.0", false}}) {
        WriteTextFile(Path("conf.ini"), std::string("Flag=") + c.Text + "\n", false);
        EXPECT_EQ(Config().ReadBool("Flag", false, false), c.Expected) << c.Text;
    }
    // A CR LF edited "conf.ini" leaves "\r" in the value, which no conversion accepts.
    for (const char *bad : {"yes", "true\r", "12abc"}) {
        WriteTextFile(Path("conf.ini"), std::string("Value=") + bad + "\n", false);
        EXPECT_THROW(Config().ReadBool("Value", false, false), EConvertError) << bad;
    }
    for (const char *bad : {"12\r", "true", "1.5", "4294967296", "--1"}) {
        WriteTextFile(Path("conf.ini"), std::string("Value=") + bad + "\n", false);
        EXPECT_THROW(Config().ReadInteger("Value", 5, false), EConvertError) << bad;
    }
}

TEST_F(Settings, UnchangedWriteLeavesTheFileAlone) {
    Config().WriteString("ProxyHost", "proxy.local", true);
    const std::string file = Path("sini.dat");
    const QDateTime before = QFileInfo(FromCp1251(file)).lastModified();
    QThread::msleep(20); // a rewrite would then show a later modification time
    Config().WriteString("ProxyHost", "proxy.local", true);
    EXPECT_EQ(QFileInfo(FromCp1251(file)).lastModified(), before);

    // Writing an empty value for a missing key changes nothing either.
    Config().WriteString("ProxyUser", "", false);
    EXPECT_FALSE(Exists("conf.ini"));
}

TEST_F(Settings, OneCharacterKeyIsWrittenButNotReadBack) {
    Config().WriteString("Key", "value=with=equals", false);
    Config().WriteString("x", "1", false);
    EXPECT_EQ(ReadTextFile(Path("conf.ini")), "Key=value=with=equals\nx=1\n");
    EXPECT_EQ(Config().ReadString("x", "", false), "");
    EXPECT_EQ(Config().ReadString("Key", "", false), "value=with=equals");
}

TEST_F(Settings, SaveReplacesTheFileWithoutLeftovers) {
    Config().WriteString("ProxyHost", "a", true);
    Config().WriteString("ProxyHost", "b", true);
    Config().WriteString("SyncURL", "http://x", false);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"conf.ini", "sini.dat"}));
}

TEST_F(Settings, FailedSaveRaisesAndKeepsTheOldFile) {
    Config().WriteString("SyncURL", "http://old", false);
    // Neither the folder nor the file may be written: no replacement and no overwrite.
    SetMode(Dir.path(), 0555);
    SetMode(Dir.path() + "/conf.ini", 0444);
    EXPECT_TRUE(WithoutPrivileges([&] {
        try {
            Config().WriteString("SyncURL", "http://new", false);
        } catch (const EFCreateError &) {
            return true;
        }
        return false;
    }));
    SetMode(Dir.path(), 0700);
    EXPECT_EQ(ReadTextFile(Path("conf.ini")), "SyncURL=http://old\n");

    Config().Init(ToCp1251(Dir.path()) + "/missing-folder");
    EXPECT_THROW(Config().ReadString("ExeName", "0", false), EFCreateError);
    EXPECT_THROW(Config().WriteBool("firstLaunch", false, true), EFCreateError);
}

// A save used to go through a temporary file of a fixed name beside the file, created in a
// folder that need not allow it and opened through whatever stood at that name.
TEST_F(Settings, SaveOverwritesWhereNoFileMayBeCreatedAndFollowsNoPlantedLink) {
    Config().WriteString("SyncURL", "http://old", false);
    Config().WriteString("ProxyHost", "old", true);
    SetMode(Dir.path(), 0555);
    SetMode(Dir.path() + "/conf.ini", 0666);
    SetMode(Dir.path() + "/sini.dat", 0666);
    EXPECT_TRUE(WithoutPrivileges([&] {
        Config().WriteString("SyncURL", "http://new", false);
        Config().WriteString("ProxyHost", "new", true);
        return true;
    }));
    SetMode(Dir.path(), 0700);
    EXPECT_EQ(ReadTextFile(Path("conf.ini")), "SyncURL=http://new\n");
    EXPECT_EQ(Config().ReadString("ProxyHost", "", true), "new");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(Dir.path() + "/conf.ini").constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666u);

    // Links at the names the old save used lead to a file that must stay untouched.
    QTemporaryDir outside;
    const QString victim = outside.path() + "/victim";
    ASSERT_TRUE(QFile(victim).open(QIODevice::WriteOnly));
    const QString pid = QString::number(QCoreApplication::applicationPid());
    for (const char *name : {"conf.ini", "sini.dat"})
        ASSERT_TRUE(QFile::link(victim, Dir.path() + "/." + name + "." + pid + ".tmp"));
    Config().WriteString("SyncURL", "http://newer", false);
    Config().WriteString("ProxyHost", "newer", true);
    EXPECT_EQ(QFileInfo(victim).size(), 0);
    EXPECT_EQ(Config().ReadString("SyncURL", "", false), "http://newer");
    EXPECT_EQ(Config().ReadString("ProxyHost", "", true), "newer");
}

TEST_F(Settings, LinkedSettingsFileStaysALink) {
    QTemporaryDir elsewhere;
    const QString real = elsewhere.path() + "/conf.ini";
    WriteTextFile(ToCp1251(real), "ExeName=velmora\n", false);
    ASSERT_TRUE(QFile::link(real, Dir.path() + "/conf.ini"));
    Config().WriteString("ApplicationVersion", "2.0", false);
    EXPECT_TRUE(QFileInfo(Dir.path() + "/conf.ini").isSymLink());
    EXPECT_EQ(ReadTextFile(ToCp1251(real)), "ApplicationVersion=2.0\nExeName=velmora\n");
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"conf.ini"});
}

// The loader joins a line without "=" with the next one into a key nobody can ask for; saving
// that key used to put a second "ExeName" line, with an empty value, before the real one.
TEST_F(Settings, SaveAfterAJoinedLineKeepsTheRealKey) {
    EXPECT_EQ(ParamsToText({{"[Settings]\nExeName", ""}, {"ExeName", "velmora"}}),
              "ExeName=velmora\n");
    WriteTextFile(Path("conf.ini"), "[Settings]\nExeName=velmora\n", false);
    Config().WriteString("ApplicationVersion", "1.1", false);
    EXPECT_EQ(ReadTextFile(Path("conf.ini")), "ApplicationVersion=1.1\nExeName=velmora\n");
    EXPECT_EQ(Config().ReadString("ExeName", "0", false), "velmora");
}

// Values that arrive over the network (an application id, a package's version) must not add
// lines of their own to a settings file.
TEST_F(Settings, LineBreaksInKeysOrValuesAreRefusedAndNothingIsWritten) {
    Config().WriteString("ApplicationId", "5", true);
    Config().WriteString("ApplicationVersion", "1.0", false);
    const std::string secureBefore = ReadTextFile(Path("sini.dat"));
    const std::string plainBefore = ReadTextFile(Path("conf.ini"));
    const std::pair<std::string, std::string> bad[] = {
        {"ApplicationId", "7\nProxyEnabled=true\nProxyHost=evil.example"},
        {"ApplicationId", "7\r"},
        {"ApplicationId", "\n"},
        {"Proxy\nHost", "x"},
        {"ProxyHost\r", "x"},
        {"ProxyHost=evil", "x"},
    };
    for (const auto &[key, value] : bad) {
        for (bool secure : {true, false})
            EXPECT_THROW(Config().WriteString(key, value, secure), EFCreateError) << key << value;
    }
    // Several values at once: one refused value keeps back the others as well.
    for (bool secure : {true, false})
        EXPECT_THROW(
            Config().WriteStrings({{"ProxyEnabled", "true"}, {"ProxyHost", "a\nb"}}, secure),
            EFCreateError);
    EXPECT_EQ(ReadTextFile(Path("sini.dat")), secureBefore);
    EXPECT_EQ(ReadTextFile(Path("conf.ini")), plainBefore);
    EXPECT_EQ(Config().ReadString("ProxyHost", "", true), "");
    EXPECT_EQ(Config().ReadString("ApplicationId", "-1", true), "5");

    // A carriage return that a CR LF edited file already holds is kept on the next save.
    WriteTextFile(Path("conf.ini"), "ExeName=velmora\r\n", false);
    Config().WriteString("ApplicationVersion", "1.1", false);
    EXPECT_EQ(ReadTextFile(Path("conf.ini")), "ApplicationVersion=1.1\nExeName=velmora\r\n");
}

TEST_F(Settings, OversizedSettingsFileIsAClearErrorAndStaysAsItIs) {
    const std::string huge = "ProxyHost=" + std::string(kSettingsFileLimit, 'x') + "\n";
    for (bool secure : {true, false}) {
        const std::string file = Path(secure ? "sini.dat" : "conf.ini");
        WriteTextFile(file, huge, false);
        EXPECT_THROW(Config().ReadString("ProxyHost", "0", secure), EFOpenError) << file;
        EXPECT_THROW(Config().WriteString("ProxyHost", "y", secure), EFOpenError) << file;
        EXPECT_EQ(FileSizeOf(file), static_cast<int64_t>(huge.size()));
    }
    // A file just within the limit still reads.
    WriteTextFile(Path("conf.ini"), "ProxyHost=" + std::string(kSettingsFileLimit - 11, 'x') + "\n",
                  false);
    EXPECT_EQ(Config().ReadString("ProxyHost", "", false).size(),
              static_cast<std::size_t>(kSettingsFileLimit - 11));
}

// A write that would make the file larger than the reader accepts would lock both programs out of
// their settings at the next start: it is refused and the file stays readable.
TEST_F(Settings, AWriteThatWouldOutgrowTheReaderIsRefusedAndTheFileStaysReadable) {
    for (bool secure : {true, false}) {
        const std::string file = Path(secure ? "sini.dat" : "conf.ini");
        Config().WriteString("ApplicationId", "5", secure);
        const std::string before = ReadTextFile(file);
        EXPECT_THROW(Config().WriteString("Padding", std::string(kSettingsFileLimit, '7'), secure),
                     EFCreateError)
            << file;
        EXPECT_EQ(ReadTextFile(file), before) << file;
        EXPECT_EQ(Config().ReadString("ApplicationId", "-1", secure), "5") << file;
    }
}

TEST_F(Settings, FixtureReadsAsItsPlainTextAndIsReproducedByteForByte) {
    const std::string scrambled = Fixture("sini.dat");
    const TParamMap expected = TextToParams(Fixture("sini.plain.txt"));
    ASSERT_EQ(expected.size(), 8u);
    EXPECT_EQ(expected.at("lpuName"), Cp("Городская больница №1"));

    WriteTextFile(Path("sini.dat"), scrambled, false);
    for (const auto &[key, value] : expected)
        EXPECT_EQ(Config().ReadString(key, "", true), value) << key;
    EXPECT_EQ(Config().ReadString("formula", "", true), "a=b=c");
    EXPECT_FALSE(Config().ReadBool("firstLaunch", true, true));
    EXPECT_EQ(Config().ReadInteger("ProxyPort", 0, true), 3128);

    // Writing the same values into a fresh folder, in an arbitrary order, gives the same bytes.
    QTemporaryDir fresh;
    Config().Init(ToCp1251(fresh.path()));
    for (auto it = expected.rbegin(); it != expected.rend(); ++it)
        Config().WriteString(it->first, it->second, true);
    EXPECT_EQ(ReadTextFile(Config().SecureIniPath), scrambled);
    EXPECT_EQ(TSecureFile::Load(Config().SecureIniPath), expected);
}
