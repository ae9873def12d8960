#include "support_ui/TWidgetSupportUi.h"

#include "common/Cp1251.h"
#include "common/LogUtils.h"
#include "widgets/Dialogs.h"

#include <utility>

TWidgetSupportUi::TWidgetSupportUi(QWidget *owner, TSupportForms forms)
    : owner_(owner), forms_(std::move(forms)) {}

TSupportUi::TButton TWidgetSupportUi::ShowMessage(const std::string &text,
                                                  const std::string &caption, TButtons buttons) {
    const QString captionText = FromCp1251(caption);
    // The warning about abandoning an offline exchange carries the warning icon; the other boxes
    // report errors.
    const Dialogs::Kind kind =
        captionText == Dialogs::WarningCaption() ? Dialogs::Kind::Warning : Dialogs::Kind::Error;
    const Dialogs::Button pressed =
        Dialogs::Show(owner_, kind, captionText, FromCp1251(text),
                      buttons == TButtons::Ok ? Dialogs::Buttons::Ok : Dialogs::Buttons::OkCancel);
    return pressed == Dialogs::Button::Ok ? TButton::Ok : TButton::Cancel;
}

void TWidgetSupportUi::ShowUserInfoForm(TAppSupportSystem &support) {
    ShowForm(forms_.ShowUserInfoForm, support, "TUserInfoForm");
}

void TWidgetSupportUi::ShowOfflineWizard(TAppSupportSystem &support) {
    ShowForm(forms_.ShowOfflineWizard, support, "TOfflineUpdateMaster");
}

void TWidgetSupportUi::ShowAppSupportForm(TAppSupportSystem &support) {
    ShowForm(forms_.ShowAppSupportForm, support, "TAppSupportForm");
}

void TWidgetSupportUi::ShowForm(const TSupportForms::Show &form, TAppSupportSystem &support,
                                const char *name) {
    if (!form) {
        WriteLog(2, std::string("TWidgetSupportUi: ") + name + " is not available");
        return;
    }
    form(support, owner_);
}
