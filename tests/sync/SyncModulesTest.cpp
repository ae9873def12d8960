#include "support/SyncTestKit.h"

#include "common/TAppConfig.h"
#include "packet/TSyncRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

using namespace synctest;

namespace {

// --- error reports ---------------------------------------------------------------------------

struct CredentialsCase {
    const char *Name;
    std::string Settings;
    std::string Sent;
};

class CredentialsTest : public ::testing::TestWithParam<CredentialsCase> {};

TEST_P(CredentialsTest, OnlyTheProxyCredentialValuesAreEmptied) {
    EXPECT_EQ(TErrorReportModule::WithoutProxyCredentials(GetParam().Settings), GetParam().Sent);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CredentialsTest,
    ::testing::Values(
        CredentialsCase{"Both", "LastSMState=0\nProxyPassword=s=cr3t\nProxyUser=bob\nlpuName=x\n",
                        "LastSMState=0\nProxyPassword=\nProxyUser=\nlpuName=x\n"},
        CredentialsCase{"CrLfAndLastLine", "ProxyUser=bob\r\nProxyHost=h\r\nProxyPassword=pw",
                        "ProxyUser=\r\nProxyHost=h\r\nProxyPassword="},
        CredentialsCase{"RepeatedKey", "ProxyUser=a\nProxyUser=b\n", "ProxyUser=\nProxyUser=\n"},
        CredentialsCase{"LineWithoutEqualsBefore", "junk\nProxyPassword=pw\n",
                        "junk\nProxyPassword=\n"},
        CredentialsCase{"SimilarKeysStay", "ProxyUserName=a\nXProxyUser=b\nProxyUseAuth=true\n",
                        "ProxyUserName=a\nXProxyUser=b\nProxyUseAuth=true\n"},
        CredentialsCase{"Empty", "", ""}),
    [](const auto &info) { return std::string(info.param.Name); });

class ErrorReportTest : public InstallationTest,
                        public ::testing::WithParamInterface<bool /* log present */> {};

TEST_P(ErrorReportTest, AttachesTheLogAndTheSettingsWithoutProxyCredentials) {
    const bool withLog = GetParam();
    if (withLog)
        WriteFile(Path("log.txt"), "12.12.2026 10:00:00 line\r\n");
    const std::string settings = "ApplicationId=42\nProxyEnabled=true\nProxyHost=proxy.local\n"
                                 "ProxyPassword=" +
                                 Cp("пароль") + "\nProxyUser=bob\nlpuName=" + Cp("Роддом") + "\n";
    WriteSecureText(Path("sini.dat"), settings);
    const std::string before = ReadFile(Path("sini.dat"));

    TErrorReportModule module;
    {
        TSyncRequest request;
        module.FillRequest(request.AddModuleSection(module.GetName()), request);
        request.WriteToFile(Path("request.out"), TPacketText::Utf8);
    }
    module.RequestFinished();

    EXPECT_EQ(ReadFile(Path("sini.dat")), before);
    EXPECT_FALSE(Exists(TErrorReportModule::CopyFolder()));

    const DecodedPacket packet = DecodePacket(ReadFile(Path("request.out")));
    pugi::xml_document document;
    document.load_string(packet.Xml.c_str());
    std::vector<std::string> names;
    for (const pugi::xpath_node &file : document.select_nodes("//ErrorReportModule/file"))
        names.push_back(file.node().attribute("name").value());
    const std::string sentSettings = SettingsText(packet.Files.back());

    if (withLog) {
        EXPECT_EQ(names, (std::vector<std::string>{"log.txt", "sini.dat"}));
        EXPECT_EQ(packet.Files.front(), "12.12.2026 10:00:00 line\r\n");
    } else {
        EXPECT_EQ(names, (std::vector<std::string>{"sini.dat"}));
    }
    ASSERT_EQ(packet.Files.size(), names.size());
    EXPECT_EQ(sentSettings, "ApplicationId=42\nProxyEnabled=true\nProxyHost=proxy.local\n"
                            "ProxyPassword=\nProxyUser=\nlpuName=" +
                                Cp("Роддом") + "\n");
}

INSTANTIATE_TEST_SUITE_P(Log, ErrorReportTest, ::testing::Bool());

// --- user information ------------------------------------------------------------------------

TEST_F(InstallationTest, UserInfoIsActiveOnlyWhenEnteredAndNotYetAccepted) {
    struct Case {
        const char *Entered;
        const char *Sended;
        bool Active;
    };
    TUserInfoModule module;
    for (const Case &c : {Case{"true", "false", true}, Case{"false", "false", false},
                          Case{"true", "true", false}, Case{"", "", false}}) {
        WriteSecureText(Path("sini.dat"), std::string("UserInfoEntered=") + c.Entered +
                                              "\nUserInfoSended=" + c.Sended + "\n");
        EXPECT_EQ(module.IsActive(), c.Active) << c.Entered << " " << c.Sended;
    }
}

// --- application updates ---------------------------------------------------------------------

struct UpdateCase {
    const char *Name;
    std::string Section; // inner XML of the update module's answer section
    std::vector<std::string> Attachments;
    std::vector<std::string> Events;
    std::vector<std::pair<std::string, std::string>> Stored; // name, bytes in "updates/"
};

void PrintTo(const UpdateCase &c, std::ostream *os) {
    *os << c.Name;
}

void PrintTo(const CredentialsCase &c, std::ostream *os) {
    *os << c.Name;
}

class UpdateAnswerTest : public SyncTest, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateAnswerTest, StoresDeliveredPackagesAndAnnouncesTheOutcome) {
    TSyncManager &manager = Start();
    manager.SaveOutgoingPacket(Path("request.out"));
    Events.Lines.clear();
    const std::string xml =
        AnswerXml("true", Secure("LastSessionTimeStamp"), "9", "42",
                  "<module type=\"ApplicationUpdateModule\">" + GetParam().Section + "</module>");
    WriteFile(Path("answer.in"), MakePacket(xml, GetParam().Attachments));

    manager.ReceiveIncomePacket(Path("answer.in"));

    std::vector<std::string> expected;
    for (const std::string &line : GetParam().Events)
        expected.push_back(Cp(line.c_str()));
    expected.push_back("state 2->0");
    EXPECT_EQ(Events.Lines, expected);
    std::vector<std::string> names;
    for (const auto &[name, bytes] : GetParam().Stored) {
        names.push_back(name);
        EXPECT_EQ(ReadFile(Path("updates/" + name)), bytes) << name;
    }
    std::sort(names.begin(), names.end());
    if (GetParam().Stored.empty())
        EXPECT_TRUE(Entries(Path("updates")).empty());
    else
        EXPECT_EQ(Entries(Path("updates")), names);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateAnswerTest,
    ::testing::Values(
        // "updates/" does not exist yet; a nested file is not extracted but still takes its
        // place among the attached bytes; the second "a.zip" overwrites the first.
        UpdateCase{"TwoPackagesAndARepeatedName",
                   "<actionResult>hasUpdates</actionResult>"
                   "<file id=\"0\" name=\"a.zip\" size=\"4\"/>"
                   "<extra><file id=\"1\" name=\"n.zip\" size=\"3\"/></extra>"
                   "<file id=\"2\" name=\"b.zip\" size=\"4\"/>"
                   "<file id=\"3\" name=\"a.zip\" size=\"2\"/>",
                   {"AAAA", "NNN", std::string("B\0\nB", 4), "A2"},
                   {"update 3"},
                   {{"a.zip", "A2"}, {"b.zip", std::string("B\0\nB", 4)}}},
        // Only packages and their signatures are stored; every other file is announced and
        // left out, and the packages are stored all the same.
        UpdateCase{
            "NamesThatAreNoPackages",
            "<actionResult>hasUpdates</actionResult>"
            "<file id=\"0\" name=\"payload.exe\" size=\"1\"/>"
            "<file id=\"1\" name=\"CON.zip\" size=\"1\"/>"
            "<file id=\"2\" name=\"upd.zip.\" size=\"1\"/>"
            "<file id=\"3\" name=\"good.ZIP\" size=\"1\"/>"
            "<file id=\"4\" name=\"good.ZIP.sig\" size=\"1\"/>"
            "<file id=\"5\" name=\"" +
                Refs("Обновление 1.2_ё-final.zip") +
                "\" size=\"1\"/>"
                "<file id=\"6\" name=\"a&amp;b.zip\" size=\"1\"/>",
            {"E", "C", "U", "G", "S", "R", "A"},
            {"update-error 0 Файл \"payload.exe\" не сохранен: это не пакет обновления",
             "update-error 0 Файл \"CON.zip\" не сохранен: это не пакет обновления",
             "update-error 0 Файл \"upd.zip.\" не сохранен: это не пакет обновления",
             "update-error 0 Файл \"a&b.zip\" не сохранен: это не пакет обновления", "update 3"},
            {{"good.ZIP", "G"}, {"good.ZIP.sig", "S"}, {Cp("Обновление 1.2_ё-final.zip"), "R"}}},
        UpdateCase{"NoFiles", "<actionResult>hasUpdates</actionResult>", {}, {"update 0"}, {}},
        UpdateCase{"NothingNeeded", "<actionResult>noUpdatesNeeded</actionResult>", {}, {}, {}},
        UpdateCase{"Refused",
                   "<actionResult>busy</actionResult><errorMessage>" +
                       Refs("Обновления временно недоступны") + "</errorMessage>",
                   {},
                   {"update-error 0 Обновления временно недоступны"},
                   {}},
        UpdateCase{"RefusedWithoutMessage", "<actionResult/>", {}, {"update-error 0 "}, {}}),
    [](const auto &info) { return std::string(info.param.Name); });

// Lets no file of this process grow beyond a size while it lives, as a full disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        OldHandler = std::signal(SIGXFSZ, SIG_IGN); // a failed write, not the end of the process
        getrlimit(RLIMIT_FSIZE, &Old);
        rlimit limited = Old;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &Old);
        std::signal(SIGXFSZ, OldHandler);
    }

private:
    rlimit Old{};
    void (*OldHandler)(int) = nullptr;
};

TEST_F(SyncTest, APackageThatCannotBeWrittenWholeIsNotLeftBehind) {
    TSyncManager &manager = Start();
    manager.SaveOutgoingPacket(Path("request.out"));
    Events.Lines.clear();
    const std::string small(1000, 'a');
    const std::string large(300 * 1024, 'b');
    const std::string sections =
        "<module type=\"ApplicationUpdateModule\"><actionResult>hasUpdates</actionResult>"
        "<file id=\"0\" name=\"a.zip\" size=\"1000\"/><file id=\"1\" name=\"b.zip\" size=\"" +
        std::to_string(large.size()) + "\"/></module>";
    WriteFile(Path("answer.in"),
              MakePacket(AnswerXml("true", Secure("LastSessionTimeStamp"), "9", "42", sections),
                         {small, large}));
    {
        FileSizeLimit disk(100 * 1024); // fills up while "b.zip" is written
        manager.ReceiveIncomePacket(Path("answer.in"));
    }
    ASSERT_EQ(Events.Lines.size(), 2u);
    EXPECT_EQ(Events.Lines[0].rfind("notify ApplicationUpdateModule : ", 0), 0u) << Events.Lines[0];
    EXPECT_EQ(Events.Lines[1], "state 2->0");
    // The installer would retry a truncated "b.zip" at every start and install nothing after it.
    EXPECT_EQ(Entries(Path("updates")), std::vector<std::string>{"a.zip"});
    EXPECT_EQ(ReadFile(Path("updates/a.zip")), small);
}

class UnsafeNameTest : public SyncTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(UnsafeNameTest, RefusesTheWholeSectionAndHandlesTheOthers) {
    SetSecure("ApplicationId", "7");
    SetSecure("LastSuccessSessionId", "3");
    TSyncManager &manager = Start();
    manager.SaveOutgoingPacket(Path("request.out"));
    Events.Lines.clear();
    const std::string sections =
        "<module type=\"ApplicationUpdateModule\"><actionResult>hasUpdates</actionResult>"
        "<file id=\"0\" name=\"good.zip\" size=\"2\"/><file id=\"1\" name=\"" +
        GetParam() +
        "\" size=\"2\"/></module>"
        "<module type=\"ErrorReportModule\"><ReportRequest>true</ReportRequest></module>";
    WriteFile(Path("answer.in"),
              MakePacket(AnswerXml("true", Secure("LastSessionTimeStamp"), "9", "42", sections),
                         {"GG", "EE"}));

    manager.ReceiveIncomePacket(Path("answer.in"));

    ASSERT_EQ(Events.Lines.size(), 2u);
    EXPECT_EQ(Events.Lines[0].rfind("notify ApplicationUpdateModule : ", 0), 0u) << Events.Lines[0];
    EXPECT_NE(Events.Lines[0].find(Cp("Недопустимое имя файла обновления")), std::string::npos);
    EXPECT_EQ(Events.Lines[1], "state 2->0");
    EXPECT_TRUE(Entries(Path("updates")).empty());
    EXPECT_FALSE(Exists(Path("evil.zip")));
    EXPECT_EQ(Plain("ErrorReport"), "true");
    EXPECT_EQ(Secure("ApplicationId"), "42");
    EXPECT_EQ(Secure("LastSuccessSessionId"), "9");
}

INSTANTIATE_TEST_SUITE_P(Names, UnsafeNameTest,
                         ::testing::Values("", ".", "..", "../evil.zip", "sub/evil.zip",
                                           "..\\evil.zip", "C:evil.zip", "/tmp/evil.zip"));

} // namespace
