#pragma once

#include <functional>

class QWidget;
class TAppSupportSystem;

// The three modal forms of the support side, as the main window provides them: each creates its
// form for the support system with the given owner, shows it modally and destroys it when it
// closes. A member left empty means the form is not available in this build; asking for it is
// logged and does nothing else.
struct TSupportForms {
    using Show = std::function<void(TAppSupportSystem &support, QWidget *owner)>;
    // The user information form (contact data).
    Show ShowUserInfoForm;
    // The offline synchronisation wizard.
    Show ShowOfflineWizard;
    // The support dialog opened by the state panel's icon.
    Show ShowAppSupportForm;
};
