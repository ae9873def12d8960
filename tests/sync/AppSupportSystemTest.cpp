#include "support/FakeSupportUi.h"
#include "support/PackageKit.h"
#include "support/SyncTestKit.h"

#include "common/Cp1251.h"
#include "common/TAppConfig.h"
#include "sync/TAppSupportSystem.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>

using namespace synctest;

namespace {

using Button = TSupportUi::TButton;

std::string Box(const std::string &caption, const std::string &text) {
    return FakeSupportUi::Box(caption, text);
}

// Runs the event loop until the condition holds (bounded); whether it came to hold.
bool RunUntil(const std::function<bool()> &condition, int limitMs = 20000) {
    QDeadlineTimer deadline(limitMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Runs the event loop for a while, letting timers fire.
void RunFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// An update package as the server delivers it: a real archive with its control file and script.
std::string Package(const std::string &from, const std::string &to, int exitCode = 0) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/p.zip";
    packagekit::WriteZip(path, {{"mess.dat", packagekit::MessDat("1", from, to)},
                                {"todo.bat", packagekit::TodoScript(exitCode)}});
    return packagekit::ReadFile(path);
}

// An answer that accepts the request and delivers the packages through the update module.
std::string UpdateAnswer(const std::string &request, const std::vector<std::string> &packages) {
    std::string files;
    for (std::size_t i = 0; i < packages.size(); ++i)
        files += "<file id=\"" + std::to_string(i) + "\" name=\"update_" + std::to_string(i) +
                 ".zip\" size=\"" + std::to_string(packages[i].size()) + "\"/>";
    const std::string sections =
        "<module type=\"ApplicationUpdateModule\"><actionResult>hasUpdates</actionResult>" + files +
        "</module>";
    return MakePacket(
        AnswerXml("true", SyncTest::HeaderOf(request, "sessionTimeStamp"), "5", "77", sections),
        packages);
}

// Contact data entered and the first start behind, unless a test says otherwise; every box with a
// choice must be answered by the test.
class AppSupportTest : public SupportTest {
protected:
    AppSupportTest() {
        SetSecure("UserInfoEntered", "true");
        Ui.StrictAnswers = true;
    }

    static void SetSecure(const std::string &key, const std::string &value) {
        TAppConfig::Instance().WriteString(key, value, true);
    }
    static void SetPlain(const std::string &key, const std::string &value) {
        TAppConfig::Instance().WriteString(key, value, false);
    }
    static std::string Secure(const std::string &key) {
        return TAppConfig::Instance().ReadString(key, "", true);
    }
};

TEST_F(AppSupportTest, RegistersTheFiveModulesInOrderAndListensToTheUpdateModule) {
    // Nothing is asked and no timer runs before Start.
    {
        TAppSupportSystem unstarted(Ui);
        EXPECT_FALSE(unstarted.GetTimer()->isActive());
    }
    TAppSupportSystem &support = Support();
    std::vector<std::string> names;
    for (TSyncModule *module : support.RegisteredModules())
        names.push_back(module->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"MessengerModule", "ErrorReportModule",
                                               "ApplicationUpdateModule", "UserInfoModule",
                                               "DataReceiveModule"}));
    auto *update = dynamic_cast<TFEventDispatcher *>(support.FindModule("ApplicationUpdateModule"));
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->FindDeclaration(evData, &TAppSupportSystem::OnUpdatesReceived), 0);
    EXPECT_EQ(update->FindDeclaration(evError, &TAppSupportSystem::OnUpdateRefused), 1);
    EXPECT_EQ(support.GetTimer()->interval(), TSupportTimings{}.FirstCheckMs);
    EXPECT_TRUE(support.GetTimer()->isActive());
    EXPECT_TRUE(Ui.Calls.empty());
}

TEST_F(AppSupportTest, FirstStartAsksForContactDataOnceAndAgainBeforeAnExchangeWithoutThem) {
    QFile::remove(AppDir.Path() + "sini.dat"); // a fresh installation
    Support();
    EXPECT_EQ(Ui.Calls, (std::vector<std::string>{"user info form"}));
    EXPECT_EQ(Secure("firstLaunch"), "false"); // the user closed the form without entering

    Ui.Calls.clear();
    TAppSupportSystem &support = Restart();
    EXPECT_TRUE(Ui.Calls.empty());

    // Still no contact data: the user is asked again, and nothing is sent without them.
    support.RequireSync();
    support.StartSync(true);
    EXPECT_EQ(Ui.Calls, (std::vector<std::string>{"user info form"}));
    EXPECT_EQ(support.GetState(), 1);
    EXPECT_FALSE(support.ExchangeRunning());
}

TEST_F(AppSupportTest, StartSyncChecksContactDataPendingOfflineExchangeAndRunningExchange) {
    struct Case {
        const char *Name;
        int State;
        std::vector<Button> Answers = {};
        std::vector<std::string> Calls = {};
        std::vector<std::string> Events = {}; // state changes after StartSync
        int FinalState = TSyncState::Required;
    };
    const std::string warning =
        Box(TAppSupportSystem::WarningCaption(), TAppSupportSystem::OfflineCancelText());
    const std::string connection =
        Box(TAppSupportSystem::ErrorCaption(), TAppSupportSystem::ConnectionText());
    const std::string busy = Box(TAppSupportSystem::ErrorCaption(), TAppSupportSystem::BusyText());
    const Case cases[] = {
        {.Name = "offline exchange kept",
         .State = TSyncState::AwaitingAnswer,
         .Answers = {Button::Cancel},
         .Calls = {warning},
         .FinalState = TSyncState::AwaitingAnswer},
        {.Name = "offline exchange abandoned, online at once",
         .State = TSyncState::AwaitingAnswer,
         .Answers = {Button::Ok, Button::Cancel},
         .Calls = {warning, connection},
         .Events = {"state 2->1", "state 1->3", "state 3->1"}},
        {.Name = "exchange running",
         .State = TSyncState::Running,
         .Calls = {busy},
         .FinalState = TSyncState::Running},
        {.Name = "exchange required",
         .State = TSyncState::Required,
         .Answers = {Button::Cancel},
         .Calls = {connection},
         .Events = {"state 1->3", "state 3->1"}},
        {.Name = "idle",
         .State = TSyncState::Idle,
         .Answers = {Button::Cancel},
         .Calls = {connection},
         .Events = {"state 0->3", "state 3->0"},
         .FinalState = TSyncState::Idle},
    };
    SetPlain("SyncURL", ClosedUrl());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TAppSupportSystem &support = Restart();
        support.SetState(c.State);
        Events.Lines.clear();
        Ui.Calls.clear();
        Ui.Answers.assign(c.Answers.begin(), c.Answers.end());

        support.StartSync(true);
        ASSERT_TRUE(WaitForExchange(support));

        EXPECT_EQ(Ui.Calls, c.Calls);
        std::vector<std::string> states;
        for (const std::string &line : Events.Lines)
            if (line.rfind("state", 0) == 0)
                states.push_back(line);
        EXPECT_EQ(states, c.Events);
        EXPECT_EQ(support.GetState(), c.FinalState);
        EXPECT_TRUE(Ui.Answers.empty());
        EXPECT_TRUE(support.IsInteractive());
    }
}

TEST_F(AppSupportTest, FailedPostAsksTheUserButSendsTheTimerStraightToTheWizard) {
    struct Case {
        const char *Name;
        bool Interactive;
        std::vector<Button> Answers;
        std::vector<std::string> Calls;
    };
    const std::string connection =
        Box(TAppSupportSystem::ErrorCaption(), TAppSupportSystem::ConnectionText());
    const Case cases[] = {
        {"user, OK", true, {Button::Ok}, {connection, "offline wizard"}},
        {"user, Cancel", true, {Button::Cancel}, {connection}},
        {"timer", false, {}, {"offline wizard"}},
    };
    SetPlain("SyncURL", ClosedUrl());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TAppSupportSystem &support = Restart();
        support.RequireSync();
        Ui.Calls.clear();
        Ui.Answers.assign(c.Answers.begin(), c.Answers.end());
        int stateInWizard = -1;
        Ui.OnOfflineWizard = [&] { stateInWizard = support.GetState(); };

        if (c.Interactive)
            support.StartSync(true);
        else
            support.OnTimer();
        ASSERT_TRUE(WaitForExchange(support));

        EXPECT_EQ(Ui.Calls, c.Calls);
        if (!c.Calls.empty() && c.Calls.back() == "offline wizard") {
            EXPECT_EQ(stateInWizard, 1); // the state is back before the wizard opens
        }
        EXPECT_EQ(support.GetState(), 1);
        // The failure reached listeners as a network error.
        ASSERT_FALSE(Events.Lines.empty());
        EXPECT_NE(
            std::find_if(Events.Lines.begin(), Events.Lines.end(),
                         [](const std::string &line) { return line.rfind("network 0 ", 0) == 0; }),
            Events.Lines.end());
    }
}

// What the settings hold when a notification arrives.
struct NotifySnapshot {
    std::vector<std::string> ApplicationIds;
    void OnNotify(TFEvent *) {
        ApplicationIds.push_back(TAppConfig::Instance().ReadString("ApplicationId", "", true));
    }
};

TEST_F(AppSupportTest, DeliveredUpdatesAreInstalledAfterTheAnswerIsStoredAndNotifiedOnce) {
    struct Case {
        const char *Name;
        std::vector<std::string> Packages;
        std::vector<std::string> Notes; // the notifications, in order
        std::size_t Failed;             // packages moved to "updates/failed/"
    };
    const Case cases[] = {
        {"two packages",
         {Package("1.0", "1.1"), Package("1.1", "1.2")},
         {TAppSupportSystem::UpdatedText() + "1.2"},
         0},
        // A failing installation is reported as one, not as a failure of the update section.
        {"script fails",
         {Package("1.0", "1.1", 3)},
         {TAppSupportSystem::InstallErrorText(), TAppSupportSystem::UpdatedText() + "1.0"},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetPlain("ApplicationVersion", "1.0");
        SetSecure("ApplicationId", "-1");
        LoopbackPeer peer(
            [&](const std::string &request) { return UpdateAnswer(request, c.Packages); });
        SetPlain("SyncURL", peer.Url());
        TAppSupportSystem &support = Restart();
        NotifySnapshot snapshot;
        support.DeclareEvent(evNotify, &NotifySnapshot::OnNotify, &snapshot);
        support.RequireSync();
        Events.Lines.clear();

        support.StartSync(true);
        ASSERT_TRUE(WaitForExchange(support));

        std::vector<std::string> expected = {"state 1->3"};
        for (const std::string &note : c.Notes)
            expected.push_back("notify " + note);
        expected.push_back("state 3->0");
        EXPECT_EQ(Events.Lines, expected);
        // Installed once the answer's bookkeeping was stored.
        EXPECT_EQ(snapshot.ApplicationIds, std::vector<std::string>(c.Notes.size(), "77"));
        EXPECT_EQ(packagekit::ListDir(AppDir.AppPath() + "updates/failed").size(), c.Failed);
        EXPECT_EQ(packagekit::ListDir(AppDir.AppPath() + "updates").size(), c.Failed ? 1u : 0u);
        ASSERT_EQ(peer.Requests().size(), 1u);
        EXPECT_EQ(SyncTest::HeaderOf(peer.Requests()[0], "appName"), "velmora_1_1");
        EXPECT_TRUE(Ui.Calls.empty());
        support.ForgetSubscriber(&snapshot);
    }
}

// An answer file is applied whole or not at all, and loading it a second time applies nothing
// more: the package is installed once, and what an answer would store is never stored broken.
TEST_F(AppSupportTest, AnAnswerIsAppliedWholeOrNotAtAllAndOnlyOnce) {
    struct Case {
        const char *Name;
        std::string UserId;
        std::string SessionId;
        bool Applied;
        int Copies = 1; // of the package in the update section
    };
    const Case cases[] = {
        {"valid", "77", "5", true},
        {"the same package twice", "77", "5", true, 2},
        {"userId with a line feed", "70\n01", "5", false},
        {"userId with a control character", "70&#1;01", "5", false},
        {"userId of 1.1 MB", std::string(1100 * 1024, '7'), "5", false},
        {"sessionId not a number", "77", "abc", false},
    };
    const std::string package = Package("1.0", "1.1");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(AppDir.Path() + "updates").removeRecursively();
        QFile::remove(AppDir.Path() + "todo_args.txt");
        SetPlain("ApplicationVersion", "1.0");
        SetSecure("ApplicationId", "12");
        SetSecure("LastSuccessSessionId", "4");
        TAppSupportSystem &support = Restart();
        support.SaveOutgoingPacket(Path("request.out"));
        std::string files;
        for (int i = 0; i < c.Copies; ++i)
            files += "<file id=\"" + std::to_string(i) + "\" name=\"update_1.1.zip\" size=\"" +
                     std::to_string(package.size()) + "\"/>";
        WriteFile(
            Path("answer.in"),
            MakePacket(AnswerXml("true", Secure("LastSessionTimeStamp"), c.SessionId, c.UserId,
                                 "<module type=\"ApplicationUpdateModule\"><actionResult>"
                                 "hasUpdates</actionResult>" +
                                     files + "</module>"),
                       std::vector<std::string>(static_cast<std::size_t>(c.Copies), package)));
        Events.Lines.clear();

        for (int load = 0; load < 2; ++load) {
            SCOPED_TRACE(load == 0 ? "first load" : "second load");
            support.ReceiveIncomePacket(Path("answer.in"));
            EXPECT_EQ(support.GetState(), c.Applied ? 0 : 2);
            EXPECT_EQ(TAppConfig::Instance().ReadString("ApplicationVersion", "", false),
                      c.Applied ? "1.1" : "1.0");
            EXPECT_EQ(Entries(Path("updates")), std::vector<std::string>{});
            EXPECT_EQ(Secure("ApplicationId"), c.Applied ? "77" : "12");
            EXPECT_EQ(Secure("LastSuccessSessionId"), c.Applied ? "5" : "4");
            if (load == 0 && c.Applied) {
                EXPECT_TRUE(Exists(Path("todo_args.txt")));
                QFile::remove(AppDir.Path() + "todo_args.txt");
            }
        }
        EXPECT_FALSE(Exists(Path("todo_args.txt"))) << "installed a second time";
        const auto refusals = std::count(Events.Lines.begin(), Events.Lines.end(),
                                         "error 3 " + TSyncManager::UnstorableAnswerText());
        EXPECT_EQ(refusals, c.Applied ? 0 : 2);
        EXPECT_TRUE(Ui.Calls.empty());

        // The next request is strict XML, whatever the answer held.
        support.SaveOutgoingPacket(Path("next.out"));
        QXmlStreamReader reader(
            QByteArray::fromStdString(DecodePacket(ReadFile(Path("next.out"))).Xml));
        while (!reader.atEnd())
            reader.readNext();
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
        EXPECT_EQ(SyncTest::HeaderOf(ReadFile(Path("next.out")), "userId"),
                  c.Applied ? "77" : "12");
    }
}

// A crash, a power cut or a program ended during an exchange leaves files that nothing would
// remove: the next start does, and nothing else.
TEST_F(AppSupportTest, StartRemovesWhatAnEarlierRunLeftOfItsExchanges) {
    const std::string temp = TAppConfig::Instance().TempPath;
    QDir().mkpath(FromCp1251(temp + "report"));
    QDir().mkpath(AppDir.Path() + "updates");
    for (const std::string &file :
         {temp + "1765540800.out", temp + "1765540801.in", temp + "report/sini.dat",
          Path("updates/a.zip.part"), Path("updates/a.zip"), Path("updates/a.zip.sig"),
          Path("saved by the user.out"), temp + "notes.txt"})
        WriteFile(file, "x");
    Support();
    EXPECT_EQ(Entries(temp), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(Entries(Path("updates")), (std::vector<std::string>{"a.zip", "a.zip.sig"}));
    EXPECT_TRUE(Exists(Path("saved by the user.out")));
}

TEST_F(AppSupportTest, InstallerFailureAndServerRefusalBecomeNotifications) {
    SetPlain("ApplicationVersion", "1.0");
    TAppSupportSystem &support = Support();
    Events.Lines.clear();

    // A package whose script fails: one fixed notification, then the version all the same.
    QDir().mkpath(AppDir.Path() + "updates");
    packagekit::WriteZip(AppDir.AppPath() + "updates/bad.zip",
                         {{"mess.dat", packagekit::MessDat("1", "1.0", "1.1")},
                          {"todo.bat", packagekit::TodoScript(3)}});
    support.InstallUpdates();
    EXPECT_EQ(Events.Lines,
              (std::vector<std::string>{"notify " + TAppSupportSystem::InstallErrorText(),
                                        "notify " + TAppSupportSystem::UpdatedText() + "1.0"}));

    // The server refused the update request: its text is passed on as it stands.
    Events.Lines.clear();
    TErrorEvent refusal(evError, 0, Cp("Версия не поддерживается"));
    support.OnUpdateRefused(&refusal);
    EXPECT_EQ(Events.Lines, (std::vector<std::string>{"notify " + Cp("Версия не поддерживается")}));
}

TEST_F(AppSupportTest, TimerChecksFirstSoonThenEveryPeriodAndOnlyWhenAnExchangeIsRequired) {
    int answers = 0;
    LoopbackPeer peer([&](const std::string &request) {
        ++answers;
        return UpdateAnswer(request, {});
    });
    SetPlain("SyncURL", peer.Url());
    Timings = {30, 120};
    SetSecure("LastSMState", "1");
    TAppSupportSystem &support = Support();
    EXPECT_EQ(support.GetTimer()->interval(), 30);

    ASSERT_TRUE(
        RunUntil([&] { return peer.Requests().size() == 1 && !support.ExchangeRunning(); }));
    EXPECT_EQ(support.GetState(), 0);
    EXPECT_EQ(support.GetTimer()->interval(), 120);
    EXPECT_TRUE(support.GetTimer()->isActive());
    EXPECT_FALSE(support.IsInteractive());

    // Idle: the timer keeps ticking and never starts an exchange.
    RunFor(600);
    EXPECT_EQ(peer.Requests().size(), 1u);

    // Required again: the next tick starts one.
    support.RequireSync();
    ASSERT_TRUE(
        RunUntil([&] { return peer.Requests().size() == 2 && !support.ExchangeRunning(); }));
    EXPECT_TRUE(Ui.Calls.empty());
}

TEST_F(AppSupportTest, TimerIsStoppedDuringItsCheckAndStartsNothingWhileOurDialogsAreOpen) {
    LoopbackPeer peer([&](const std::string &request) { return UpdateAnswer(request, {}); });
    SetPlain("SyncURL", peer.Url());
    SetSecure("UserInfoEntered", "false");
    SetSecure("LastSMState", "1");
    Timings = {20, 20};
    TAppSupportSystem &support = Support();

    // The timer's own check asks for the contact data; while that form is open the timer is
    // stopped, and ticks of the event loop inside the form start nothing.
    std::vector<bool> timerActive;
    Ui.OnUserInfoForm = [&] {
        timerActive.push_back(support.GetTimer()->isActive());
        RunFor(200);
    };
    ASSERT_TRUE(RunUntil([&] { return !timerActive.empty(); }));
    EXPECT_EQ(timerActive, std::vector<bool>{false});
    EXPECT_TRUE(support.GetTimer()->isActive());
    EXPECT_TRUE(peer.Requests().empty());

    // Contact data entered now; but while a box or form of ours is open (here: the user's own
    // exchange asks its question), the running timer starts no exchange.
    Ui.OnUserInfoForm = nullptr;
    SetSecure("UserInfoEntered", "true");
    {
        TAppSupportSystem::DialogOpen open(support);
        RunFor(200);
        support.OnTimer();
    }
    EXPECT_TRUE(peer.Requests().empty());
    EXPECT_EQ(support.GetState(), 1);
    // Closed again: the next tick goes ahead.
    ASSERT_TRUE(
        RunUntil([&] { return peer.Requests().size() == 1 && !support.ExchangeRunning(); }));
}

TEST_F(AppSupportTest, EndingDuringAnOnlineExchangeAbortsItAndLeavesItRequiredForTheNextStart) {
    SilentPeer peer;
    SetPlain("SyncURL", peer.Url());
    TAppSupportSystem &support = Support();
    support.RequireSync();
    support.StartSync(true);
    ASSERT_EQ(support.GetState(), 3);
    const std::string request = support.GetRequestFile();
    // Let the worker connect and send.
    RunFor(200);

    support.Shutdown();
    EXPECT_FALSE(support.ExchangeRunning());
    EXPECT_EQ(Secure("LastSMState"), "3");
    EXPECT_FALSE(packagekit::Exists(request));
    // The aborted worker's completion calls nothing back.
    RunFor(200);
    EXPECT_TRUE(Ui.Calls.empty());
    EXPECT_EQ(support.GetState(), 3);
    EXPECT_EQ(packagekit::ReadFile(AppDir.AppPath() + "log.txt").find(Cp("не завершился вовремя")),
              std::string::npos);

    EXPECT_EQ(Restart().GetState(), 1);
}

} // namespace
