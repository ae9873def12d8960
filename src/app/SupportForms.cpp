#include "app/SupportForms.h"

#include "support_ui/TAppSupportForm.h"
#include "support_ui/TOfflineUpdateMaster.h"
#include "support_ui/TUserInfoForm.h"

namespace {

// A fresh form for every showing, owned by the main window, enabled, modal, gone when closed.
void ShowModal(QDialog &form) {
    form.setEnabled(true);
    form.exec();
}

// The forms that work on the support system are given it.
template <class Form> void ShowSupportForm(TAppSupportSystem &support, QWidget *owner) {
    Form form(support, owner);
    ShowModal(form);
}

void ShowUserInfoForm(TAppSupportSystem &, QWidget *owner) {
    TUserInfoForm form(owner);
    ShowModal(form);
}

} // namespace

TSupportForms AppSupportForms() {
    TSupportForms forms;
    forms.ShowUserInfoForm = ShowUserInfoForm;
    forms.ShowOfflineWizard = ShowSupportForm<TOfflineUpdateMaster>;
    forms.ShowAppSupportForm = ShowSupportForm<TAppSupportForm>;
    return forms;
}
