#pragma once

#include "sync/TSupportUi.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

// The support system's user interface as tests see it: records every box and form asked for, in
// order ("box <caption> | <text>", "user info form", "offline wizard", "support form"), answers
// the boxes with a choice from a queue and runs what a test wants while a form is "open".
class FakeSupportUi : public TSupportUi {
public:
    std::vector<std::string> Calls;
    // Answers for the boxes with a choice, in order. An empty queue answers Cancel; with
    // StrictAnswers it also fails the test, for tests that answer every question themselves.
    std::deque<TButton> Answers;
    bool StrictAnswers = false;
    // Run while the form is open (a form that enters data, or lets time pass).
    std::function<void()> OnUserInfoForm;
    std::function<void()> OnOfflineWizard;

    static std::string Box(const std::string &caption, const std::string &text) {
        return "box " + caption + " | " + text;
    }

    TButton ShowMessage(const std::string &text, const std::string &caption,
                        TButtons buttons) override {
        Calls.push_back(Box(caption, text));
        if (buttons == TButtons::Ok)
            return TButton::Ok;
        if (Answers.empty()) {
            if (StrictAnswers)
                ADD_FAILURE() << "no answer queued for a box with a choice: " << text;
            return TButton::Cancel;
        }
        const TButton answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    void ShowUserInfoForm(TAppSupportSystem &) override {
        Calls.push_back("user info form");
        if (OnUserInfoForm)
            OnUserInfoForm();
    }
    void ShowOfflineWizard(TAppSupportSystem &) override {
        Calls.push_back("offline wizard");
        if (OnOfflineWizard)
            OnOfflineWizard();
    }
    void ShowAppSupportForm(TAppSupportSystem &) override { Calls.push_back("support form"); }
    // "running" and "done" of every installation, in order; OnInstallation runs at each.
    std::vector<std::string> Installations;
    std::function<void(bool running)> OnInstallation;
    void InstallationRunning(bool running) override {
        Installations.push_back(running ? "running" : "done");
        if (OnInstallation)
            OnInstallation(running);
    }
};
