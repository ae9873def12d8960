#include "support/PackageKit.h"
#include "support/TestUpdateKey.h"

#include "common/Cp1251.h"

#include "launcher/TLauncherForm.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using namespace packagekit;

namespace {

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The stand-in main program, named without a directory in "ExeName".
        std::filesystem::copy_file(LAUNCHER_PROBE, App.AppPath + "velmora_probe");
        std::filesystem::create_directories(App.Updates());
    }

    // What the started program found in conf.ini, once it has run; nothing if it never starts.
    std::optional<std::string> WaitForProgram(int patienceMs = 20000) {
        const std::string evidence = App.AppPath + "probe_started.txt";
        QDeadlineTimer deadline(patienceMs);
        while (!Exists(evidence) && !deadline.hasExpired()) {
            QApplication::processEvents();
            QThread::msleep(20);
        }
        if (!Exists(evidence))
            return std::nullopt;
        return ReadFile(evidence);
    }

    TestAppDir App; // the application directory the launcher works in
};

TEST_F(LauncherTest, NoticeWindowLayout) {
    TLauncherForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Обновление приложения"));
    EXPECT_EQ(form.size(), QSize(394, 32));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_EQ(
        form.Label1->text(),
        QStringLiteral("Происходит обновление приложения. Это может занять несколько минут."));
    EXPECT_EQ(form.Label1->geometry(), QRect(8, 8, 379, 13));
    // The whole notice fits its label; a wider fallback font cut it at "несколь".
    EXPECT_LE(QFontMetrics(form.Label1->font()).horizontalAdvance(form.Label1->text()),
              form.Label1->width());
}

TEST_F(LauncherTest, NoticeWindowHasACloseButtonOnly) {
    const TLauncherForm form;
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(form.isWindow());
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
}

TEST_F(LauncherTest, ShowingTheWindowStartsTheProgramAndCloses) {
    WriteFile(App.AppPath + "conf.ini", "ExeName=velmora_probe\n");
    TLauncherForm form;
    form.show();
    QDeadlineTimer deadline(20000);
    while (form.isVisible() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(WaitForProgram(), "ExeName=velmora_probe\n");
    EXPECT_FALSE(Exists(App.AppPath + "log.txt"));
}

// Counts the notice's paints that reached a window on screen.
class ExposedPaints : public QObject {
public:
    explicit ExposedPaints(TLauncherForm &form) : form_(form) {
        form.Label1->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && form_.windowHandle() != nullptr &&
            form_.windowHandle()->isExposed())
            ++count;
        return QObject::eventFilter(watched, event);
    }

private:
    TLauncherForm &form_;
};

// The fault as found under a real window manager: the installer took the thread before the
// window had been exposed, and the notice stayed blank for the whole installation.
TEST_F(LauncherTest, TheInstallerStartsOnlyOnceTheNoticeIsPaintedOnScreen) {
    WriteFile(App.AppPath + "conf.ini", "ExeName=velmora_probe\n");
    TLauncherForm form;
    ExposedPaints paints(form);
    int paintsBeforeInstalling = -1;
    QObject::connect(&form, &TLauncherForm::InstallationStarting,
                     [&] { paintsBeforeInstalling = paints.count; });
    form.show();
    QDeadlineTimer deadline(20000);
    while (form.isVisible() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_GT(paintsBeforeInstalling, 0);
    EXPECT_TRUE(WaitForProgram());
}

// A window that never reaches the screen does not start the work at once, but neither does it
// keep the user from the program for ever.
TEST_F(LauncherTest, ANoticeThatNeverAppearsDelaysTheProgramOnlyForAWhile) {
    WriteFile(App.AppPath + "conf.ini", "ExeName=velmora_probe\n");
    TLauncherForm form;
    form.setAttribute(Qt::WA_DontShowOnScreen);
    bool started = false;
    QObject::connect(&form, &TLauncherForm::InstallationStarting, [&] { started = true; });
    form.show();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    EXPECT_FALSE(started);
    EXPECT_TRUE(WaitForProgram());
    EXPECT_TRUE(started);
}

TEST_F(LauncherTest, LauncherOnlyPackageIsInstalledBeforeTheProgramStarts) {
    WriteFile(App.AppPath + "conf.ini", "ApplicationVersion=1.0\nExeName=velmora_probe\n");
    const std::string forLauncher = App.AddPackage("a.zip", "0", "1.0", "2.0");
    const std::string forMain = App.AddPackage("b.zip", "2", "2.0", "3.0");
    TLauncherForm form;
    form.FormShow();
    EXPECT_EQ(WaitForProgram(), "ApplicationVersion=2.0\nExeName=velmora_probe\n");
    EXPECT_FALSE(Exists(forLauncher));
    EXPECT_TRUE(Exists(forMain));
}

// The launcher installs only what the vendor signed, as the main program does, and starts the
// main program either way. A build without a key installs unverified and says so once.
TEST_F(LauncherTest, LauncherPackagesAreCheckedForTheVendorsSignature) {
    for (const bool keyBuiltIn : {true, false}) {
        SCOPED_TRACE(keyBuiltIn ? "key built in" : "no key");
        std::optional<ScopedUpdateKey> noKey;
        if (!keyBuiltIn)
            noKey.emplace(std::nullopt);
        std::filesystem::remove_all(App.Updates());
        std::filesystem::remove(App.AppPath + "probe_started.txt");
        std::filesystem::remove(App.AppPath + "log.txt");
        WriteFile(App.AppPath + "conf.ini", "ApplicationVersion=1.0\nExeName=velmora_probe\n");
        // Listed first: a forged package that would take the program to 9.0.
        const std::string forged =
            App.AddPackage("a.zip", {{"mess.dat", MessDat("0", "1.0", "9.0")},
                                     {"todo.bat", TodoScript(0, "echo > \"$1forged.txt\"\n")}});
        TestSigningKey().Sign(forged);
        App.AddPackage("b.zip", "0", "1.0", "2.0");

        TLauncherForm form;
        form.FormShow();
        // With the key the forged package stays closed and the good one installs; without, the
        // first one in the listing installs and the other is then not newer.
        EXPECT_EQ(WaitForProgram(), keyBuiltIn ? "ApplicationVersion=2.0\nExeName=velmora_probe\n"
                                               : "ApplicationVersion=9.0\nExeName=velmora_probe\n");
        EXPECT_EQ(Exists(App.AppPath + "forged.txt"), !keyBuiltIn);
        EXPECT_EQ(Exists(App.Updates() + "failed/a.zip"), keyBuiltIn);
        EXPECT_EQ(Exists(App.Updates() + "failed/a.zip.sig"), keyBuiltIn);
        const std::string log = App.Log();
        EXPECT_EQ(log.find(Utf8ToCp1251("не подтверждена")) != std::string::npos, keyBuiltIn)
            << log;
        const std::string unverified = Utf8ToCp1251("без проверки подписи");
        const std::size_t first = log.find(unverified);
        EXPECT_EQ(first != std::string::npos, !keyBuiltIn) << log;
        EXPECT_TRUE(first == std::string::npos ||
                    log.find(unverified, first + 1) == std::string::npos)
            << log;
    }
}

TEST_F(LauncherTest, WithoutExeNameStoresZeroAndStartsNothing) {
    TLauncherForm form;
    form.FormShow();
    EXPECT_EQ(App.ConfIni(), "ExeName=0\n");
    EXPECT_FALSE(WaitForProgram(500));
}

// However the installation ends, the user still gets the main program.
TEST_F(LauncherTest, FailedInstallationStillStartsTheProgram) {
    struct Case {
        const char *name;
        int scriptExit;
        bool settingsUnwritable;
    };
    for (const Case &c :
         {Case{"script fails", 1, false}, Case{"installer leaves with an exception", 0, true}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(App.AppPath + "probe_started.txt");
        std::filesystem::remove(App.AppPath + "log.txt");
        WriteFile(App.AppPath + "conf.ini", "ApplicationVersion=1.0\nExeName=velmora_probe\n");
        std::filesystem::remove_all(App.AppPath + "sini.dat");
        if (c.settingsUnwritable) // "sini.dat" cannot be written where a folder stands
            std::filesystem::create_directories(App.AppPath + "sini.dat/blocked");
        App.AddPackage("a.zip", "1", "1.0", "1.1", c.scriptExit);

        TLauncherForm form;
        form.FormShow();
        EXPECT_TRUE(WaitForProgram());
        // The failure is recorded: the start line and one error line.
        const std::string log = App.Log();
        EXPECT_NE(log.find('\n'), log.rfind('\n')) << log;
    }
}

// "ExeName" as a bare name: beside the launcher, then on the search path; the folder the launcher
// happens to be started from must never supply the program.
TEST_F(LauncherTest, BareProgramNameIsNeverTakenFromTheCurrentFolder) {
    QTemporaryDir elsewhere;
    const std::string other = elsewhere.path().toStdString() + "/";
    std::filesystem::copy_file(LAUNCHER_PROBE, other + "velmora_elsewhere");
    WriteFile(App.AppPath + "conf.ini", "ExeName=velmora_elsewhere\n");
    const QString oldCurrent = QDir::currentPath();
    const QByteArray oldPath = qgetenv("PATH");
    const auto startedThere = [&](int patienceMs) {
        QDeadlineTimer deadline(patienceMs);
        while (!Exists(other + "probe_started.txt") && !deadline.hasExpired())
            QThread::msleep(20);
        return Exists(other + "probe_started.txt");
    };

    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    TLauncherForm().FormShow();
    EXPECT_FALSE(startedThere(1000));

    qputenv("PATH", elsewhere.path().toLocal8Bit() + ":" + oldPath);
    TLauncherForm().FormShow();
    EXPECT_TRUE(startedThere(20000));

    qputenv("PATH", oldPath);
    QDir::setCurrent(oldCurrent);
}

} // namespace
