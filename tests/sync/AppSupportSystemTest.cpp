#include "support/FakeSupportUi.h"
#include "support/PackageKit.h"
#include "support/SyncTestKit.h"
#include "support/TestUpdateKey.h"

#include "common/Cp1251.h"
#include "common/TAppConfig.h"
#include "sync/TAppSupportSystem.h"
#include "updater/TUpdater.h"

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
// updateTime "0" is for the launcher only.
std::string Package(const std::string &from, const std::string &to, int exitCode = 0,
                    const std::string &updateTime = "1") {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/p.zip";
    packagekit::WriteZip(path, {{"mess.dat", packagekit::MessDat(updateTime, from, to)},
                                {"todo.bat", packagekit::TodoScript(exitCode)}});
    return packagekit::ReadFile(path);
}

// An answer that accepts the request and delivers the packages through the update module, as
// "update_0.zip", "update_1.zip", ..., each with its signature unless withSignatures is false.
std::string UpdateAnswer(const std::string &request, const std::vector<std::string> &packages,
                         bool withSignatures = true) {
    std::vector<synctest::NamedPackage> named;
    for (std::size_t i = 0; i < packages.size(); ++i)
        named.emplace_back("update_" + std::to_string(i) + ".zip", packages[i]);
    std::vector<std::string> attachments;
    const std::string sections = synctest::UpdateSection(named, attachments, withSignatures);
    return MakePacket(
        AnswerXml("true", SyncTest::HeaderOf(request, "sessionTimeStamp"), "5", "77", sections),
        attachments);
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
    // The packages (not their signatures) in a folder of the application directory.
    std::vector<std::string> Packages(const std::string &folder) const {
        std::vector<std::string> packages;
        for (const std::string &name : packagekit::ListDir(AppDir.AppPath() + folder))
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".zip") == 0)
                packages.push_back(name);
        return packages;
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
    // Nothing listens on the address: the question says so in plain words.
    const std::string connection =
        Box(TAppSupportSystem::ErrorCaption(),
            Cp("Сервер не отвечает. \nЖелаете провести обновление приложения вручную?"));
    const std::string busy =
        Box(TAppSupportSystem::InformationCaption(), TAppSupportSystem::BusyText());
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
        // The user wanted an exchange and it could not happen: it stays due.
        {.Name = "idle",
         .State = TSyncState::Idle,
         .Answers = {Button::Cancel},
         .Calls = {connection},
         .Events = {"state 0->3", "state 3->0", "state 0->1"}},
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

// A failed post leaves the exchange due whoever started it. The user is asked whether to update
// by file; the timer's exchange opens nothing and leaves the reason for the strip.
TEST_F(AppSupportTest, FailedPostAsksTheUserButLeavesTheTimersReasonOnTheStripOnly) {
    struct Case {
        const char *Name;
        bool Interactive;
        int State;
        std::vector<Button> Answers;
        std::vector<std::string> Calls;
    };
    const std::string connection =
        Box(TAppSupportSystem::ErrorCaption(),
            Cp("Сервер не отвечает. \nЖелаете провести обновление приложения вручную?"));
    const Case cases[] = {
        {"user, OK", true, TSyncState::Required, {Button::Ok}, {connection, "offline wizard"}},
        {"user, Cancel", true, TSyncState::Required, {Button::Cancel}, {connection}},
        // The wizard promises an automatic exchange when it is cancelled: one is due.
        {"user from idle, wizard cancelled",
         true,
         TSyncState::Idle,
         {Button::Ok},
         {connection, "offline wizard"}},
        {"timer", false, TSyncState::Required, {}, {}},
    };
    SetPlain("SyncURL", ClosedUrl());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TAppSupportSystem &support = Restart();
        support.SetState(c.State);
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
        EXPECT_EQ(support.LastFailure(), TAppSupportSystem::NoAnswerText());
        EXPECT_EQ(support.StartedByTimer(), !c.Interactive);
        // The failure reached listeners as a network error.
        EXPECT_NE(
            std::find_if(Events.Lines.begin(), Events.Lines.end(),
                         [](const std::string &line) { return line.rfind("network 0 ", 0) == 0; }),
            Events.Lines.end());
    }
}

// Every way an exchange can fail is put into words the user understands, and the next exchange
// starts without the old reason.
TEST_F(AppSupportTest, EachFailureIsPutIntoPlainWords) {
    struct Case {
        const char *Name;
        std::function<std::string(const std::string &request)> Answer; // nullptr: nothing listens
        std::string Words;
        int Status = 200;
    };
    const Case cases[] = {
        {"nothing listens", nullptr, Cp("Сервер не отвечает")},
        {"server error", [](const std::string &) { return std::string("Internal error"); },
         Cp("Сервер ответил ошибкой (500)"), 500},
        {"garbage", [](const std::string &) { return std::string("<html>garbage</html>"); },
         Cp("Сервер прислал ответ, который не удалось прочитать: повторите обновление позже")},
        {"answer of another request",
         [](const std::string &) { return MakePacket(AnswerXml("true", "12345", "5", "77", "")); },
         Cp("Сервер прислал ответ на другой запрос: повторите обновление")},
        {"refusal",
         [](const std::string &request) {
             return MakePacket(AnswerXml("false", SyncTest::HeaderOf(request, "sessionTimeStamp"),
                                         "5", "77", "", Refs("Учреждение не зарегистрировано")));
         },
         Cp("Учреждение не зарегистрировано")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<LoopbackPeer> peer;
        if (c.Answer) {
            peer = std::make_unique<LoopbackPeer>(c.Answer, c.Status);
            SetPlain("SyncURL", peer->Url());
        } else {
            SetPlain("SyncURL", ClosedUrl());
        }
        TAppSupportSystem &support = Restart();
        support.RequireSync();
        Ui.Answers.assign(1, Button::Cancel); // the question after a failed post
        Ui.StrictAnswers = false;
        support.StartSync(true);
        EXPECT_EQ(support.LastFailure(), "") << "a new exchange starts without the old reason";
        ASSERT_TRUE(WaitForExchange(support));
        EXPECT_EQ(support.LastFailure(), c.Words);
        EXPECT_EQ(support.GetState(), 1);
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
        std::size_t Left = 0;           // packages left in "updates/" for the launcher
        bool Signed = true;             // delivered with their signatures
    };
    const Case cases[] = {
        {"two packages",
         {Package("1.0", "1.1"), Package("1.1", "1.2")},
         {TAppSupportSystem::UpdatedText() + "1.2"},
         0},
        // A failing installation is reported as one, naming the package and why, not as a
        // failure of the update section; and nothing claims the program was updated.
        {"script fails",
         {Package("1.0", "1.1", 3)},
         {TAppSupportSystem::InstallErrorText() +
          Cp(". Пакет \"update_0.zip\" не установлен: его установка завершилась ошибкой.")},
         1},
        {"wrong version",
         {Package("2.0", "2.1")},
         {TAppSupportSystem::InstallErrorText() +
          Cp(". Пакет \"update_0.zip\" не установлен: он предназначен для другой версии "
             "программы.")},
         1},
        // A package for the launcher waits for the next start; this program is not updated.
        {"for the launcher",
         {Package("1.0", "1.1", 0, "0")},
         {Cp("Получено обновление: оно будет установлено при следующем запуске программы")},
         0,
         1},
        // A version that is installed already (a replayed answer): removed, nothing to say.
        {"installed already", {Package("0.9", "1.0")}, {}, 0},
        // Without their signatures none is opened, and the user hears it once.
        {"delivered unsigned",
         {Package("1.0", "1.1"), Package("1.1", "1.2")},
         {TUpdater::RefusedText()},
         2,
         0,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(AppDir.Path() + "updates").removeRecursively();
        SetPlain("ApplicationVersion", "1.0");
        SetSecure("ApplicationId", "-1");
        LoopbackPeer peer([&](const std::string &request) {
            return UpdateAnswer(request, c.Packages, c.Signed);
        });
        SetPlain("SyncURL", peer.Url());
        TAppSupportSystem &support = Restart();
        NotifySnapshot snapshot;
        support.DeclareEvent(evNotify, &NotifySnapshot::OnNotify, &snapshot);
        support.RequireSync();
        Events.Lines.clear();

        // The installation is shown as running before the installer has touched anything.
        Ui.Installations.clear();
        std::vector<std::size_t> waitingWhenShown;
        Ui.OnInstallation = [&](bool running) {
            if (running)
                waitingWhenShown.push_back(Packages("updates").size());
        };
        support.StartSync(true);
        ASSERT_TRUE(WaitForExchange(support));
        EXPECT_EQ(Ui.Installations, (std::vector<std::string>{"running", "done"}));
        EXPECT_EQ(waitingWhenShown, std::vector<std::size_t>{c.Packages.size()});

        std::vector<std::string> expected = {"state 1->3"};
        for (const std::string &note : c.Notes)
            expected.push_back("notify " + note);
        expected.push_back("state 3->0");
        EXPECT_EQ(Events.Lines, expected);
        // Installed once the answer's bookkeeping was stored.
        EXPECT_EQ(snapshot.ApplicationIds, std::vector<std::string>(c.Notes.size(), "77"));
        EXPECT_EQ(Packages("updates/failed").size(), c.Failed);
        EXPECT_EQ(Packages("updates").size(), c.Left);
        const bool updated =
            c.Notes == std::vector<std::string>{TAppSupportSystem::UpdatedText() + "1.2"};
        EXPECT_EQ(TAppConfig::Instance().ReadString("ApplicationVersion", "", false),
                  updated ? "1.2" : "1.0");
        ASSERT_EQ(peer.Requests().size(), 1u);
        EXPECT_EQ(SyncTest::HeaderOf(peer.Requests()[0], "appName"), "velmora_1_1");
        EXPECT_TRUE(Ui.Calls.empty());
        support.ForgetSubscriber(&snapshot);
    }
}

// Packages refused where nobody is there to tell (the launcher, this program's installer before
// its window is up) reach the user at the next start of the support side, once.
TEST_F(AppSupportTest, ARefusalAtStartOrInTheLauncherIsToldAtTheNextStartOnce) {
    struct Case {
        const char *Name;
        bool LauncherMode;
        std::string UpdateTime;
        std::string SignedBy; // "vendor", "other" or "" (no signature)
        bool Told;
    };
    const Case cases[] = {
        {"launcher, unsigned", true, "0", "", true},
        {"launcher, another signer", true, "2", "other", true},
        {"this program at start, unsigned", false, "1", "", true},
        {"launcher, signed by the vendor", true, "0", "vendor", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(AppDir.Path() + "updates").removeRecursively();
        SetPlain("ApplicationVersion", "1.0");
        const std::string package = AppDir.AppPath() + "updates/update_0.zip";
        QDir().mkpath(AppDir.Path() + "updates");
        packagekit::WriteFile(package, Package("1.0", "1.1", 0, c.UpdateTime));
        if (c.SignedBy == "vendor")
            TestSigningKey::Vendor().Sign(package);
        else if (c.SignedBy == "other")
            TestSigningKey().Sign(package);
        TUpdater(c.LauncherMode).Run();

        Restart();
        const std::vector<std::string> told = {"notify " + TUpdater::RefusedText()};
        EXPECT_EQ(Events.Lines, c.Told ? told : std::vector<std::string>{});
        EXPECT_EQ(Packages("updates/failed").size(), c.Told ? 1u : 0u);
        Restart();
        EXPECT_EQ(Events.Lines, std::vector<std::string>{}) << "told once";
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
        std::vector<std::string> attachments;
        const std::string section = synctest::UpdateSection(
            std::vector<synctest::NamedPackage>(static_cast<std::size_t>(c.Copies),
                                                {"update_1.1.zip", package}),
            attachments);
        WriteFile(Path("answer.in"), MakePacket(AnswerXml("true", Secure("LastSessionTimeStamp"),
                                                          c.SessionId, c.UserId, section),
                                                attachments));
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

    // A package whose script fails: one notification naming it, and no claim of an update.
    QDir().mkpath(AppDir.Path() + "updates");
    packagekit::WriteZip(AppDir.AppPath() + "updates/bad.zip",
                         {{"mess.dat", packagekit::MessDat("1", "1.0", "1.1")},
                          {"todo.bat", packagekit::TodoScript(3)}});
    TestSigningKey::Vendor().Sign(AppDir.AppPath() + "updates/bad.zip");
    support.InstallUpdates();
    EXPECT_EQ(Events.Lines,
              (std::vector<std::string>{
                  "notify " + TAppSupportSystem::InstallErrorText() +
                  Cp(". Пакет \"bad.zip\" не установлен: его установка завершилась ошибкой.")}));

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

TEST_F(AppSupportTest, TimerOpensNoWindowAndStartsNothingWhileOurDialogsAreOpen) {
    LoopbackPeer peer([&](const std::string &request) { return UpdateAnswer(request, {}); });
    SetPlain("SyncURL", peer.Url());
    SetSecure("UserInfoEntered", "false");
    SetSecure("LastSMState", "1");
    Timings = {20, 20};
    TAppSupportSystem &support = Support();

    // Without contact data the timer's check asks for nothing: the form would take the doctor's
    // keys. It starts no exchange and says why on the strip; the timer goes on.
    ASSERT_TRUE(RunUntil([&] { return !support.LastFailure().empty(); }));
    RunFor(200);
    EXPECT_TRUE(Ui.Calls.empty());
    EXPECT_TRUE(peer.Requests().empty());
    EXPECT_TRUE(support.GetTimer()->isActive());
    EXPECT_EQ(support.GetState(), 1);
    EXPECT_EQ(support.LastFailure(),
              Cp("Для обновления нужны контактные данные: нажмите \"Обновиться...\""));

    // Contact data entered now; but while a box or form of ours is open (here: the user's own
    // exchange asks its question), the running timer starts no exchange.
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
    EXPECT_TRUE(Ui.Calls.empty());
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
