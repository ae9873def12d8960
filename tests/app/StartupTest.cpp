#include "app/NutriFrom.h"
#include "common/TAppConfig.h"
#include "support/DialogScript.h"
#include "support/ModalWatchdog.h"
#include "support/PackageKit.h"
#include "support/TemporaryAppDirectory.h"

#include <QDialog>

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
