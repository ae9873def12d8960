#include "app/SupportForms.h"

#include "support_ui/TAppSupportForm.h"
#include "support_ui/TOfflineUpdateMaster.h"
#include "support_ui/TUserInfoForm.h"

namespace {

// A fresh form for every showing, owned by the main window, enabled, modal, gone when closed.
template <class Form> void ShowModal(QWidget *owner) {
    Form form(owner);
    form.setEnabled(true);
    form.exec();
}

} // namespace

TSupportForms AppSupportForms() {
    TSupportForms forms;
    forms.ShowUserInfoForm = ShowModal<TUserInfoForm>;
    forms.ShowOfflineWizard = ShowModal<TOfflineUpdateMaster>;
    forms.ShowAppSupportForm = ShowModal<TAppSupportForm>;
    return forms;
}
