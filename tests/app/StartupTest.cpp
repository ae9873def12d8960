#include "app/DecimalSeparator.h"
#include "app/NutriFrom.h"
#include "common/Cp1251.h"
#include "common/TAppConfig.h"
#include "support/DialogScript.h"
#include "support/ModalWatchdog.h"
#include "support/PackageKit.h"
#include "support/ReadOnlyFolder.h"
#include "support/TemporaryAppDirectory.h"
#include "support/TestUpdateKey.h"
#include "support_ui/TAppStatePanel.h"
#include "support_ui/TElidingLabel.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

using namespace packagekit;

// Building the window points the settings at the application directory and installs the update
// packages meant for the main program before the doctor sees the calculator.
TEST(WindowStartup, InstallsPendingPackagesOfTheMainProgramFromItsOwnDirectory) {
    TestAppDir app;
    TAppConfig::Instance().WriteBool("firstLaunch", false, true); // no registration form here
    WriteFile(app.AppPath + "conf.ini", "ApplicationVersion=1.0\n");
    const std::string forMain = app.AddPackage("a.zip", "2", "1.0", "1.1");
    const std::string forLauncher = app.AddPackage("b.zip", "0", "1.1", "1.2");

    // TestAppDir has pointed the application directory at its folder.
    {
        DialogScript dialogs; // no message box while the window starts
        TNutriFrom window;
        EXPECT_EQ(TAppConfig::Instance().AppPath, app.AppPath);
        EXPECT_TRUE(dialogs.Shown().isEmpty());
    }

    EXPECT_FALSE(Exists(forMain)) << "the main program's package was not installed";
    EXPECT_TRUE(Exists(forLauncher)) << "a launcher-only package must wait for the launcher";
    EXPECT_NE(app.ConfIni().find("ApplicationVersion=1.1"), std::string::npos) << app.ConfIni();
    EXPECT_TRUE(Exists(app.AppPath + "update.log"));
}

// How often a text stands in a text.
std::size_t Occurrences(const std::string &text, const std::string &what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The packages found at start are checked like any other: with the vendor's key built in an
// unsigned one is set aside unopened; a build without a key installs it and says once in the log
// that updates are not verified.
TEST(WindowStartup, AtStartOnlySignedPackagesInstallWhenAKeyIsBuiltIn) {
    for (const bool keyBuiltIn : {true, false}) {
        SCOPED_TRACE(keyBuiltIn ? "key built in" : "no key");
        std::optional<ScopedUpdateKey> noKey;
        if (!keyBuiltIn)
            noKey.emplace(std::nullopt);
        TestAppDir app;
        TAppConfig::Instance().WriteBool("firstLaunch", false, true);
        WriteFile(app.AppPath + "conf.ini", "ApplicationVersion=1.0\n");
        const std::string package = app.AddPackage("a.zip", "2", "1.0", "1.1");
        std::filesystem::remove(package + ".sig");
        {
            DialogScript dialogs;
            TNutriFrom window;
        }
        EXPECT_EQ(TAppConfig::Instance().ReadString("ApplicationVersion", "", false),
                  keyBuiltIn ? "1.0" : "1.1");
        EXPECT_EQ(Exists(app.Updates() + "failed/a.zip"), keyBuiltIn);
        EXPECT_FALSE(Exists(package));
        EXPECT_EQ(Occurrences(app.Log(), Utf8ToCp1251("без проверки подписи")),
                  keyBuiltIn ? 0u : 1u)
            << app.Log();
    }
}

// A fresh installation asks for the contact data once, over the main window; closing the form
// without them ends the first start all the same.
TEST(WindowStartup, FirstStartAsksForTheContactDataOnce) {
    const TemporaryAppDirectory appDir;
    DialogScript dialogs;
    QWidget *owner = nullptr;
    {
        ModalWatchdog watchdog;
        watchdog.Expect("UserInfoForm", [&owner](QWidget *form) {
            owner = form->parentWidget();
            static_cast<QDialog *>(form)->reject();
        });
        watchdog.Run([&owner] {
            TNutriFrom window;
            EXPECT_EQ(owner, &window);
        });
    }
    EXPECT_FALSE(TAppConfig::Instance().ReadBool("firstLaunch", true, true));
    EXPECT_FALSE(TAppConfig::Instance().ReadBool("UserInfoEntered", false, true));

    ModalWatchdog watchdog; // any form at the second start fails the test
    TNutriFrom again;
}

// The calculator opens and calculates whatever the support side finds at start: a folder the user
// may not write to (an installation by an administrator), a damaged setting. The strip then says
// that updating is not available and offers nothing; the log holds the one failure.
TEST(WindowStartup, TheCalculatorOpensWhenTheSupportSideCannotStart) {
    struct Case {
        const char *Name;
        std::vector<std::pair<const char *, const char *>> Stored; // in "sini.dat"
        bool ReadOnly = false;
    };
    const Case cases[] = {
        {"LastSMState=x", {{"LastSMState", "x"}, {"firstLaunch", "false"}}},
        {"firstLaunch=maybe", {{"firstLaunch", "maybe"}}},
        {"read-only folder without sini.dat", {}, true}, // last: a system may make it skip
    };
    OverrideSystemDecimalSeparator(QLatin1Char(','));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const TemporaryAppDirectory appDir;
        for (const auto &[key, value] : c.Stored)
            TAppConfig::Instance().WriteString(key, value, true);
        // The log may be written, as after an installation that leaves it to the users; the
        // strip's icon is in place, as in an installation.
        WriteFile(appDir.AppPath() + "log.txt", "");
        WriteFile(appDir.AppPath() + "pics/images/settings.png", ReadFile(VELMORA_SETTINGS_ICON));
        std::optional<ReadOnlyFolder> readOnly;
        if (c.ReadOnly) {
            readOnly.emplace(appDir.Path());
            if (!readOnly->IsEffective())
                GTEST_SKIP() << "this process writes into any folder";
        }
        DialogScript dialogs;
        ModalWatchdog watchdog; // no form, no box: the doctor gets the calculator
        TNutriFrom window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        TAppStatePanel *strip = window.AppStatePanel;
        ASSERT_NE(strip, nullptr);
        EXPECT_TRUE(strip->isVisible());
        EXPECT_EQ(strip->StateLabel->FullText(), TAppStatePanel::UnavailableText());
        EXPECT_FALSE(strip->AvailableActionButton->isVisible());
        EXPECT_FALSE(strip->CancelSyncButton->isVisible());
        EXPECT_EQ(strip->Image, nullptr);

        for (const auto &[name, text] :
             {std::pair{"e_MT", "1,5"}, std::pair{"e_ParProtein_kg", "3"},
              std::pair{"e_TotalWater_kg", "150"}}) {
            QLineEdit *edit = window.Field(QString::fromLatin1(name));
            edit->setFocus(Qt::MouseFocusReason);
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
        EXPECT_EQ(window.Field(QStringLiteral("e_ParProtein_day"))->text(), QStringLiteral("4,50"));

        const std::string log = ReadFile(appDir.AppPath() + "log.txt");
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(ToCp1251(QStringLiteral("Обновление недоступно: "))), std::string::npos)
            << log;
    }
    OverrideSystemDecimalSeparator(QChar());
}
