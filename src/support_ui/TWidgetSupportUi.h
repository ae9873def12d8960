#pragma once

#include "support_ui/TSupportForms.h"
#include "sync/TSupportUi.h"

#include <QPointer>
#include <QWidget>

// The support system's boxes and forms as widgets: boxes through the widget kit (widgets/
// Dialogs.h), forms through the TSupportForms the main window fills, all owned by the main
// window, and a running installation on the main window's state panel.
class TWidgetSupportUi : public TSupportUi {
public:
    explicit TWidgetSupportUi(QWidget *owner = nullptr, TSupportForms forms = {});

    // The window that owns every box and form (the main window); may change after construction.
    void SetOwner(QWidget *owner) { owner_ = owner; }
    QWidget *Owner() const { return owner_; }
    TSupportForms &Forms() { return forms_; }
    void SetForms(TSupportForms forms) { forms_ = std::move(forms); }

    TButton ShowMessage(const std::string &text, const std::string &caption,
                        TButtons buttons) override;
    void ShowUserInfoForm(TAppSupportSystem &support) override;
    void ShowOfflineWizard(TAppSupportSystem &support) override;
    void ShowAppSupportForm(TAppSupportSystem &support) override;
    // The owner's state panel says "Установка обновления...", the cursor is busy, and both are
    // on the screen before the call returns.
    void InstallationRunning(bool running) override;

private:
    void ShowForm(const TSupportForms::Show &form, TAppSupportSystem &support, const char *name);

    QPointer<QWidget> owner_;
    TSupportForms forms_;
};
