#pragma once

#include <QDialog>

class QAction;
class QGroupBox;
class QLabel;
class QMenuBar;
class TAppSupportSystem;

// The small dialog behind the state panel's settings icon: the installed version, and through its
// menu a synchronisation, the contact data and the connection (proxy) parameters.
class TAppSupportForm : public QDialog {
    Q_OBJECT
public:
    // support: whose exchange the menu starts; it must outlive the dialog.
    TAppSupportForm(TAppSupportSystem &support, QWidget *owner);

    QMenuBar *MainMenu1 = nullptr;
    QAction *Synchronize = nullptr;
    QAction *ContactData = nullptr;
    QAction *N2 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *VersionLabel = nullptr;

public slots:
    void SynchronizeClick();
    void ContactDataClick();
    void N2Click();

private:
    // The window that owns the forms the menu opens: the main window this dialog belongs to.
    QWidget *FormOwner();

    TAppSupportSystem &support_;
};
