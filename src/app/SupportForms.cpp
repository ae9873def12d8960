#include "app/SupportForms.h"

TSupportForms AppSupportForms() {
    TSupportForms forms;
    // forms.ShowUserInfoForm, forms.ShowOfflineWizard and forms.ShowAppSupportForm are filled
    // here when their forms are built.
    return forms;
}
