#include "support_ui/TWidgetSupportUi.h"

#include "common/Cp1251.h"
#include "common/LogUtils.h"
#include "support_ui/TAppStatePanel.h"
#include "widgets/Dialogs.h"

#include <QApplication>
#include <QGuiApplication>

#include <utility>

TWidgetSupportUi::TWidgetSupportUi(QWidget *owner, TSupportForms forms)
    : owner_(owner), forms_(std::move(forms)) {}

TSupportUi::TButton TWidgetSupportUi::ShowMessage(const std::string &text,
                                                  const std::string &caption, TButtons buttons) {
    const QString captionText = FromCp1251(caption);
    // The caption tells the icon: errors, the warning about abandoning an offline exchange, and
    // information (an exchange already under way).
    Dialogs::Kind kind = Dialogs::Kind::Message;
    if (captionText == Dialogs::ErrorCaption())
        kind = Dialogs::Kind::Error;
    else if (captionText == Dialogs::WarningCaption())
        kind = Dialogs::Kind::Warning;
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

void TWidgetSupportUi::InstallationRunning(bool running) {
    TAppStatePanel *panel = owner_ ? owner_->findChild<TAppStatePanel *>() : nullptr;
    if (!running) {
        if (panel)
            panel->ShowInstalling(false);
        QGuiApplication::restoreOverrideCursor();
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (panel)
        panel->ShowInstalling(true);
    // The installer holds this thread until it is done and nothing is painted meanwhile: every
    // window is painted now, the main window also where a file dialog has just closed, and the
    // window system has done it all before the installer starts.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->repaint();
    QGuiApplication::sync();
}

void TWidgetSupportUi::ShowForm(const TSupportForms::Show &form, TAppSupportSystem &support,
                                const char *name) {
    if (!form) {
        WriteLog(2, std::string("TWidgetSupportUi: ") + name + " is not available");
        return;
    }
    form(support, owner_);
}
