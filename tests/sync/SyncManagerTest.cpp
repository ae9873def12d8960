#include "support/SyncTestKit.h"

#include "common/TAppConfig.h"
#include "transport/THTTPThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace synctest;

namespace {

const char kSequenceError[] = "Нарушена последовательность обновления программы";
const char kReadError[] = "TSyncManager::ReceiveIncomePacket Ошибка чтения полученных данных (";

// Whether every expected line is the start of the recorded line at the same place.
::testing::AssertionResult StartsAlike(const std::vector<std::string> &lines,
                                       const std::vector<std::string> &prefixes) {
    bool same = lines.size() == prefixes.size();
    for (std::size_t i = 0; same && i < lines.size(); ++i)
        same = lines[i].rfind(prefixes[i], 0) == 0;
    if (same)
        return ::testing::AssertionSuccess();
    std::string text = "recorded:";
    for (const std::string &line : lines)
        text += "\n  " + line;
    text += "\nexpected to start with:";
    for (const std::string &prefix : prefixes)
        text += "\n  " + prefix;
    return ::testing::AssertionFailure() << text;
}

std::vector<std::string> Cps(const std::vector<std::string> &utf8) {
    std::vector<std::string> lines;
    for (const std::string &line : utf8)
        lines.push_back(Cp(line.c_str()));
    return lines;
}

TEST_F(SyncTest, StartUpTakesTheStoredStateAndResumesAnInterruptedExchangeAsRequired) {
    struct Case {
        const char *Stored; // nullptr: no "sini.dat" at all
        int State;
    };
    for (const Case &c :
         {Case{nullptr, 0}, Case{"0", 0}, Case{"1", 1}, Case{"2", 2}, Case{"3", 1}}) {
        QFile::remove(QString::fromStdString(Path("sini.dat")));
        if (c.Stored)
            SetSecure("LastSMState", c.Stored);
        TSyncManager &manager = Start();
        EXPECT_EQ(manager.GetState(), c.State) << (c.Stored ? c.Stored : "none");
        EXPECT_EQ(Secure("LastSMState"), std::to_string(c.State));
    }
}

TEST_F(SyncTest, FullOnlineExchangeStoresUpdatesAndBookkeeping) {
    SetSecure("UserInfoEntered", "true");
    SetSecure("lpuName", Cp("Роддом №1"));
    SetPlain("ApplicationVersion", "1.0");
    const std::string packageA = std::string("PK\3\4 first package\0\xFF", 20);
    const std::string packageB(70000, 'b');
    LoopbackPeer peer([&](const std::string &request) {
        const std::string sections =
            "<module type=\"ApplicationUpdateModule\"><actionResult>hasUpdates</actionResult>"
            "<file id=\"0\" name=\"update_1.1.zip\" size=\"" +
            std::to_string(packageA.size()) + "\"/><file id=\"1\" name=\"" +
            Refs("обновление.zip") + "\" size=\"" + std::to_string(packageB.size()) +
            "\"/></module><module type=\"UserInfoModule\"><actionResult>true</actionResult>"
            "</module>";
        return MakePacket(
            AnswerXml("true", HeaderOf(request, "sessionTimeStamp"), "9", "42", sections),
            {packageA, packageB});
    });
    SetPlain("SyncURL", peer.Url());
    TSyncManager &manager = Start();
    manager.RequireSync();

    manager.SyncOnline();
    EXPECT_EQ(manager.GetState(), 3);
    EXPECT_EQ(Secure("LastSMState"), "3"); // what a program ended now would find at its start
    manager.SyncOnline();                  // already running: ignored
    ASSERT_TRUE(WaitForExchange(manager));

    EXPECT_EQ(Events.Lines,
              (std::vector<std::string>{"state 0->1", "state 1->3", "update 2", "state 3->0"}));
    EXPECT_EQ(Secure("LastSMState"), "0");
    EXPECT_EQ(Secure("ApplicationId"), "42");
    EXPECT_EQ(Secure("LastSuccessSessionId"), "9");
    EXPECT_EQ(Secure("UserInfoSended"), "true");
    EXPECT_EQ(ReadFile(Path("updates/update_1.1.zip")), packageA);
    EXPECT_EQ(ReadFile(Path("updates/") + Cp("обновление.zip")), packageB);
    EXPECT_TRUE(Entries(TAppConfig::Instance().TempPath).empty());

    // What the server was told: a fresh installation's header and, in registration order, the
    // sections of the active modules only.
    const std::vector<std::string> requests = peer.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(HeaderOf(requests[0], "appName"), "velmora_1_1");
    EXPECT_EQ(HeaderOf(requests[0], "userId"), "-1");
    EXPECT_EQ(HeaderOf(requests[0], "lastSuccessSessionId"), "-1");
    EXPECT_EQ(HeaderOf(requests[0], "sessionId"), "");
    EXPECT_EQ(HeaderOf(requests[0], "sessionTimeStamp"), Secure("LastSessionTimeStamp"));
    EXPECT_EQ(SectionsOf(requests[0]),
              (std::vector<std::string>{"ApplicationUpdateModule@ApplicationUpdateModule",
                                        "UserInfoModule@UserInfoModule"}));
    pugi::xml_document request;
    request.load_string(DecodePacket(requests[0]).Xml.c_str());
    const pugi::xml_node modules = request.child("data").child("modulesData");
    EXPECT_STREQ(modules.child("ApplicationUpdateModule").child("version").text().get(), "1.0");
    std::vector<std::string> contact;
    for (const pugi::xml_node field : modules.child("UserInfoModule").child("userInfo").children())
        contact.push_back(std::string(field.name()) + "=" + field.text().get());
    EXPECT_EQ(contact, (std::vector<std::string>{"lpuName=Роддом №1", "pluDepartment=0",
                                                 "country=0", "region=0", "city=0", "street=0",
                                                 "buildingNumber=0", "building=0", "telephone=0",
                                                 "fax=0", "eMail=0", "contactPerson=0"}));
    // "0" only on the wire: the fields left empty stay empty for the contact form.
    const std::string settings = ReadSecureText(Path("sini.dat"));
    EXPECT_EQ(settings.find("pluDepartment"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("contactPerson"), std::string::npos) << settings;
}

struct OnlineCase {
    const char *Name;
    // The answer to a request with the given time stamp; none: the post fails.
    std::function<std::string(const std::string &stamp)> Answer = nullptr;
    std::vector<std::string> Events; // after "state 1->3"; starts of the lines, UTF-8
    // Where the exchange ends: by default back where it started, the stored values untouched.
    int State = 1;
    const char *ApplicationId = "7";
    const char *LastSuccessSessionId = "3";
    const char *Logged = nullptr; // a text the log must hold
    bool ThrowingListener = false;
    bool TempIsAFile = false; // "temp" cannot be made a folder: the request cannot be written
};

// gtest names the failing case by this instead of dumping the object's bytes.
void PrintTo(const OnlineCase &c, std::ostream *os) {
    *os << c.Name;
}

std::string Accepted(const std::string &stamp, const std::string &sessionId,
                     const std::string &sections) {
    return MakePacket(AnswerXml("true", stamp, sessionId, "42", sections));
}

const std::string kUnknownAndFailedSections =
    "<module type=\"NewsModule\"><text>x</text></module>"
    "<module type=\"ApplicationUpdateModule\"><actionResult>hasUpdates</actionResult>"
    "<file id=\"0\" name=\"..\\up.zip\" size=\"0\"/></module>"
    "<module type=\"ErrorReportModule\"><ReportRequest>true</ReportRequest></module>"
    "<module type=\"UserInfoModule\"><actionResult>true</actionResult></module>";

class OnlineOutcomeTest : public SyncTest, public ::testing::WithParamInterface<OnlineCase> {
public:
    void OnNotifyThrow(TFEvent *) { throw std::runtime_error("listener failed"); }
};

TEST_P(OnlineOutcomeTest, EndsInItsStateWithTheExchangeFilesRemoved) {
    const OnlineCase &c = GetParam();
    SetSecure("ApplicationId", "7");
    SetSecure("LastSuccessSessionId", "3");
    SetSecure("UserInfoEntered", "true");
    LoopbackPeer peer([&](const std::string &request) {
        return c.Answer(HeaderOf(request, "sessionTimeStamp"));
    });
    SetPlain("SyncURL", c.Answer ? peer.Url() : ClosedUrl());
    TSyncManager &manager = Start();
    if (c.TempIsAFile)
        WriteFile(Path("temp"), "");
    if (c.ThrowingListener)
        manager.DeclareEvent(evNotify, &OnlineOutcomeTest::OnNotifyThrow, this);
    manager.RequireSync();
    Events.Lines.clear();

    manager.SyncOnline();
    ASSERT_TRUE(WaitForExchange(manager));

    std::vector<std::string> expected = Cps(c.Events);
    expected.insert(expected.begin(), "state 1->3");
    EXPECT_TRUE(StartsAlike(Events.Lines, expected));
    EXPECT_EQ(manager.GetState(), c.State);
    EXPECT_EQ(Secure("LastSMState"), std::to_string(c.State));
    EXPECT_EQ(Secure("ApplicationId"), c.ApplicationId);
    EXPECT_EQ(Secure("LastSuccessSessionId"), c.LastSuccessSessionId);
    EXPECT_TRUE(Entries(TAppConfig::Instance().TempPath).empty());
    if (c.Logged) {
        EXPECT_NE(ReadFile(Path("log.txt")).find(Cp(c.Logged)), std::string::npos) << c.Logged;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, OnlineOutcomeTest,
    ::testing::Values(
        OnlineCase{.Name = "Refused",
                   .Answer =
                       [](const std::string &stamp) {
                           return MakePacket(AnswerXml("false", stamp, "9", "42", "",
                                                       Refs("Сервер на обслуживании")));
                       },
                   .Events = {"error 1 Сервер на обслуживании", "state 3->1"}},
        OnlineCase{.Name = "AnswerToAnOlderRequest",
                   .Answer =
                       [](const std::string &stamp) {
                           return Accepted(std::to_string(std::stoll(stamp) - 1), "9", "");
                       },
                   .Events = {std::string("error 0 ") + kSequenceError, "state 3->1"}},
        // An "XML-Length" no answer comes near is refused before anything is sized from it.
        OnlineCase{.Name = "XmlLengthOf2GiB",
                   .Answer =
                       [](const std::string &stamp) {
                           return ScrambledPacket("Protocol-Version=1.0\nXML-Length=2147483647\n" +
                                                  AnswerXml("true", stamp, "9", "42", ""));
                       },
                   .Events = {std::string("network 2 ") + kReadError, "state 3->1"},
                   .Logged = "2147483647"},
        OnlineCase{.Name = "Unreadable",
                   .Answer = [](const std::string &) { return std::string("<html>busy"); },
                   .Events = {std::string("network 2 ") + kReadError, "state 3->1"},
                   .Logged = kReadError},
        OnlineCase{
            .Name = "UnknownAndFailedSections",
            .Answer =
                [](const std::string &stamp) {
                    return Accepted(stamp, "9", kUnknownAndFailedSections);
                },
            .Events = {"notify NewsModule : ", "notify ApplicationUpdateModule : ", "state 3->0"},
            .State = 0,
            .ApplicationId = "42",
            .LastSuccessSessionId = "9",
            .Logged = "NewsModule : "},
        // Nothing of an answer is applied when a value it would store cannot be stored.
        OnlineCase{.Name = "SessionIdNotANumber",
                   .Answer =
                       [](const std::string &stamp) {
                           return Accepted(stamp, "abc", kUnknownAndFailedSections);
                       },
                   .Events = {"error 3 Ответ сервера содержит недопустимые данные", "state 3->1"},
                   .Logged = "недопустимый номер сеанса sessionId \"abc\""},
        OnlineCase{.Name = "PostFailed",
                   .Events = {"network 0 THTTPThread::Execute", "state 3->1"},
                   .Logged = "THTTPThread::Execute"},
        OnlineCase{.Name = "ListenerThrows",
                   .Answer =
                       [](const std::string &stamp) {
                           return Accepted(stamp, "9", kUnknownAndFailedSections);
                       },
                   .Events = {"notify NewsModule : ", "state 3->1"},
                   .Logged = "listener failed",
                   .ThrowingListener = true},
        OnlineCase{.Name = "RequestCannotBeWritten",
                   .Events = {"network 0 TSyncManager::SyncOnline", "state 3->1"},
                   .Logged = "TSyncManager::SyncOnline",
                   .TempIsAFile = true}),
    [](const auto &info) { return std::string(info.param.Name); });

// The support system derives from the manager and takes part in the failure handling.
class ExtendedManager : public TSyncManager {
public:
    using TSyncManager::TSyncManager;
    void HandleExchangeError(TFEvent *event) override {
        Seen.push_back(event->Name + " " + std::to_string(GetState()));
        TSyncManager::HandleExchangeError(event);
        Seen.push_back("after " + std::to_string(GetState()));
    }
    std::vector<std::string> Seen;
};

TEST_F(InstallationTest, AFailedPostReachesTheDerivedErrorHandling) {
    TAppConfig::Instance().WriteString("SyncURL", ClosedUrl(), false);
    TAppConfig::Instance().WriteString("LastSMState", "2", true);
    ExtendedManager manager("velmora_1_1");
    manager.SyncOnline();
    ASSERT_TRUE(WaitForExchange(manager));
    EXPECT_EQ(manager.Seen, (std::vector<std::string>{"1002 3", "after 2"}));
    EXPECT_EQ(manager.GetState(), 2);
}

TEST_F(InstallationTest, AManagerGoneDuringAnExchangeIsNotCalledBackAndTheNextStartResumes) {
    LoopbackPeer peer([](const std::string &request) {
        return MakePacket(
            AnswerXml("true", SyncTest::HeaderOf(request, "sessionTimeStamp"), "1", "1", ""));
    });
    TAppConfig::Instance().WriteString("SyncURL", peer.Url(), false);
    bool workerGone = false;
    {
        ExtendedManager manager("velmora_1_1");
        manager.SyncOnline();
        ASSERT_NE(manager.RunningWorker(), nullptr);
        QObject::connect(manager.RunningWorker(), &QObject::destroyed, [&] { workerGone = true; });
    }
    QDeadlineTimer deadline(30000);
    while (!workerGone && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(workerGone);
    EXPECT_EQ(TAppConfig::Instance().ReadString("LastSMState", "", true), "3");
    EXPECT_EQ(TSyncManager("velmora_1_1").GetState(), 1);
}

// Lets queued events run for a while.
void Pump(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The user abandons an exchange against a silent server: the state before it comes back at
// once, nothing of it is reported afterwards, and a new exchange can start.
TEST_F(SyncTest, AnOnlineExchangeCancelledByTheUserReturnsToTheStateBefore) {
    SilentPeer silent;
    SetPlain("SyncURL", silent.Url());
    SetSecure("LastSMState", "1");
    TSyncManager &manager = Start();
    EXPECT_FALSE(manager.CancelOnline()) << "nothing runs yet";
    manager.SyncOnline();
    ASSERT_EQ(manager.GetState(), 3);
    const std::string request = manager.GetRequestFile();
    Pump(100); // the worker connects and sends

    EXPECT_TRUE(manager.CancelOnline());
    EXPECT_EQ(manager.GetState(), 1);
    EXPECT_EQ(Secure("LastSMState"), "1");
    EXPECT_FALSE(manager.ExchangeRunning());
    EXPECT_FALSE(Exists(request));
    Pump(200); // an aborted worker's completion would arrive now
    EXPECT_EQ(Events.Lines, (std::vector<std::string>{"state 1->3", "state 3->1"}));

    manager.SyncOnline();
    EXPECT_TRUE(manager.ExchangeRunning());
    manager.Shutdown(); // the worker must be gone before the process ends
}

TEST_F(SyncTest, UnknownAndFailedSectionsDoNotStopTheOthers) {
    // The sections after the failing ones were applied all the same.
    TSyncManager &manager = Start();
    manager.SaveOutgoingPacket(Path("request.out"));
    WriteFile(Path("answer.in"),
              Accepted(Secure("LastSessionTimeStamp"), "9", kUnknownAndFailedSections));
    manager.ReceiveIncomePacket(Path("answer.in"));
    EXPECT_EQ(Plain("ErrorReport"), "true");
    EXPECT_EQ(Secure("UserInfoSended"), "true");
    EXPECT_EQ(manager.GetState(), 0);
}

TEST_F(SyncTest, OfflineRequestWaitsInStateTwoUntilAGoodAnswerFileArrives) {
    TSyncManager &manager = Start();
    manager.SaveOutgoingPacket(Path("offline.out"));
    EXPECT_EQ(manager.GetState(), 2);
    EXPECT_EQ(HeaderOf(ReadFile(Path("offline.out")), "sessionTimeStamp"),
              Secure("LastSessionTimeStamp"));
    const std::string stamp = Secure("LastSessionTimeStamp");

    struct Step {
        std::string Answer;
        std::vector<std::string> Events;
        int State;
    };
    const std::vector<Step> steps = {
        {"garbage", {std::string("network 2 ") + kReadError}, 2},
        {Accepted(std::to_string(std::stoll(stamp) - 1), "9", ""),
         {std::string("error 0 ") + kSequenceError},
         2},
        {MakePacket(AnswerXml("no", stamp, "9", "42", "", Refs("Отказ"))), {"error 1 Отказ"}, 2},
        {Accepted(stamp, "11", ""), {"state 2->0"}, 0},
    };
    for (const Step &step : steps) {
        Events.Lines.clear();
        WriteFile(Path("answer.in"), step.Answer);
        manager.ReceiveIncomePacket(Path("answer.in"));
        EXPECT_TRUE(StartsAlike(Events.Lines, Cps(step.Events)));
        EXPECT_EQ(manager.GetState(), step.State);
    }
    EXPECT_EQ(Secure("LastSuccessSessionId"), "11");
    EXPECT_EQ(Secure("ApplicationId"), "42");
    EXPECT_TRUE(Exists(Path("offline.out"))); // the user's file stays
}

TEST_F(SyncTest, StandingRequestsAreSentUntilTheServerWithdrawsOrAcceptsThem) {
    SetSecure("UserInfoEntered", "true");
    WriteFile(Path("log.txt"), "log\r\n");
    TSyncManager &manager = Start();
    struct Step {
        std::vector<std::string> Sections; // of the request
        std::string Answer;                // module sections of its answer
    };
    const std::string update = "ApplicationUpdateModule@ApplicationUpdateModule";
    const std::string user = "UserInfoModule@UserInfoModule";
    const std::string report = "ErrorReportModule@ErrorReportModule";
    const std::vector<Step> steps = {
        {{update, user},
         "<module type=\"ErrorReportModule\"><ReportRequest>true</ReportRequest></module>"
         "<module type=\"UserInfoModule\"><actionResult>false</actionResult></module>"},
        {{report, update, user}, "<module type=\"MessengerModule\"/>"},
        {{report, update, user},
         "<module type=\"UserInfoModule\"><actionResult>true</actionResult></module>"},
        {{report, update},
         "<module type=\"ErrorReportModule\"><ReportRequest>no</ReportRequest></module>"},
        {{update}, ""},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        manager.SaveOutgoingPacket(Path("request.out"));
        const std::string request = ReadFile(Path("request.out"));
        EXPECT_EQ(SectionsOf(request), steps[i].Sections) << "request " << i;
        EXPECT_FALSE(Exists(TErrorReportModule::CopyFolder())) << "request " << i;
        WriteFile(Path("answer.in"),
                  Accepted(HeaderOf(request, "sessionTimeStamp"), "5", steps[i].Answer));
        manager.ReceiveIncomePacket(Path("answer.in"));
        EXPECT_EQ(manager.GetState(), 0) << "answer " << i;
    }
}

TEST_F(SyncTest, FindModuleMatchesTheTypeNameExactly) {
    TSyncManager &manager = Start();
    EXPECT_EQ(manager.FindModule("ApplicationUpdateModule"), &Update);
    EXPECT_EQ(manager.FindModule("DataReceiveModule"), &DataReceive);
    EXPECT_EQ(manager.FindModule("applicationupdatemodule"), nullptr);
    EXPECT_EQ(manager.FindModule("UserDataUpdateModule"), nullptr);
}

TEST_F(SyncTest, ProxyParametersOnlyWhenEnabled) {
    TSyncManager &manager = Start();
    EXPECT_EQ(manager.GetProxyParameters(), nullptr);
    SetSecure("ProxyEnabled", "true");
    SetSecure("ProxyHost", "proxy.local");
    SetSecure("ProxyPort", "3128");
    SetSecure("ProxyUser", "bob");
    SetSecure("ProxyPassword", "pw");
    SetSecure("ProxyUseAuth", "true");
    const std::unique_ptr<TProxyParameters> proxy = manager.GetProxyParameters();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->Host, "proxy.local");
    EXPECT_EQ(proxy->Port, 3128);
    EXPECT_EQ(proxy->User, "bob");
    EXPECT_EQ(proxy->Password, "pw");
    EXPECT_TRUE(proxy->UseAuth);
}

} // namespace
