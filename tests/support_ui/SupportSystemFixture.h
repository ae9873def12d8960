#pragma once

#include "common/Cp1251.h"
#include "support/AppDirFixture.h"
#include "support/DialogScript.h"
#include "sync/TAppSupportSystem.h"
#include "sync/TSupportUi.h"

#include <QString>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Records what the support system asks of the user interface; boxes with a choice are cancelled.
class RecordingSupportUi : public TSupportUi {
public:
    std::vector<std::string> Calls;

    TButton ShowMessage(const std::string &text, const std::string &, TButtons) override {
        Calls.push_back("box " + text);
        return TButton::Cancel;
    }
    void ShowUserInfoForm() override { Calls.push_back("user info form"); }
    void ShowOfflineWizard() override { Calls.push_back("offline wizard"); }
    void ShowAppSupportForm() override { Calls.push_back("support form"); }
};

// A fresh application directory past its first start (no contact data asked for on creation),
// and a support system that is created on first use and destroyed after the test. Its timer
// never fires during a test.
class SupportSystemTest : public AppDirTest {
protected:
    SupportSystemTest() {
        TAppConfig::Instance().WriteBool("firstLaunch", false, true);
        TAppSupportSystem::SetTimerIntervals(3600000, 3600000);
        TAppSupportSystem::InstallUi(&Ui);
    }
    ~SupportSystemTest() override {
        TAppSupportSystem::ResetInstance();
        TAppSupportSystem::InstallUi(nullptr);
        TAppSupportSystem::SetTimerIntervals(0, 0);
    }
    static TAppSupportSystem &Support() { return TAppSupportSystem::Instance(); }
    static QString Q(const std::string &cp1251) { return FromCp1251(cp1251); }

    RecordingSupportUi Ui;
    DialogScript Script;
};
