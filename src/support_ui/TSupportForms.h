#pragma once

#include <functional>

class QWidget;

// The three modal forms of the support side, as the main window provides them: each creates its
// form with the given owner, shows it modally and destroys it when it closes. A member left empty
// means the form is not available in this build; asking for it is logged and does nothing else.
struct TSupportForms {
    // The user information form (contact data).
    std::function<void(QWidget *owner)> ShowUserInfoForm;
    // The offline synchronisation wizard.
    std::function<void(QWidget *owner)> ShowOfflineWizard;
    // The support dialog opened by the state panel's icon.
    std::function<void(QWidget *owner)> ShowAppSupportForm;
};
