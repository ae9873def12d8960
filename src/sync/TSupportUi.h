#pragma once

#include <string>

class TAppSupportSystem;

// What the application support system needs from the user interface: its message boxes, the
// modal forms it opens, and a sign that an installation holds the program. The support system lives
// below the widgets, so it reaches them only through this interface; the main window hands it the
// widget implementation (support_ui/TWidgetSupportUi.h), tests a fake
// (tests/support/FakeSupportUi.h). Texts are code page 1251.
//
// Every call is modal: it returns when the user has closed the box or form. The forms are given
// the support system that opens them, for what they do in turn (the wizard writes its request
// through it, the support dialog starts an exchange).
class TSupportUi {
public:
    enum class TButtons { Ok, OkCancel };
    enum class TButton { Ok, Cancel };

    virtual ~TSupportUi() = default;

    // A message box with the text, the caption and the button set; the button pressed. Closing a
    // box with a choice any other way counts as Cancel. The caption decides the icon: "Ошибка"
    // an error, "Предупреждение" a warning, any other an information.
    virtual TButton ShowMessage(const std::string &text, const std::string &caption,
                                TButtons buttons) = 0;
    // The user information form (contact data), modal, owned by the main window.
    virtual void ShowUserInfoForm(TAppSupportSystem &support) = 0;
    // The offline synchronisation wizard, modal, owned by the main window.
    virtual void ShowOfflineWizard(TAppSupportSystem &support) = 0;
    // The support dialog that the state panel's icon opens, modal, owned by the main window.
    virtual void ShowAppSupportForm(TAppSupportSystem &support) = 0;
    // Delivered updates are about to be installed (true), on this thread and holding it until
    // they are (false). Whatever shows it must be on the screen when the call returns: nothing
    // is painted while the installer runs.
    virtual void InstallationRunning(bool running) = 0;
};
