#pragma once

#include <QDialog>

class QAction;
class QGroupBox;
class QLabel;
class QMenuBar;
class QPlainTextEdit;
class TAppSupportSystem;
class TFEvent;

// The small dialog behind the state panel's settings icon: the installed version, and through its
// menu a synchronisation, the contact data and the connection (proxy) parameters. Below, the last
// notifications of the state panel, newest first, for reading at leisure.
class TAppSupportForm : public QDialog {
    Q_OBJECT
public:
    // support: whose exchange the menu starts; it must outlive the dialog.
    TAppSupportForm(TAppSupportSystem &support, QWidget *owner);
    ~TAppSupportForm() override;

    // The line shown when updates are not verified.
    static QString UnverifiedText();

    QMenuBar *MainMenu1 = nullptr;
    QAction *Synchronize = nullptr;
    QAction *ContactData = nullptr;
    QAction *N2 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *VersionLabel = nullptr;
    // Only in a build without the vendor's key: updates are installed unverified.
    QLabel *UnverifiedLabel = nullptr;
    QGroupBox *NoticesBox = nullptr;
    QPlainTextEdit *NoticesList = nullptr;

public slots:
    void SynchronizeClick();
    void ContactDataClick();
    void N2Click();

    // A notification that arrives while the dialog is open joins the list at once.
    void OnSupportNotify(TFEvent *event);

private:
    // The window that owns the forms the menu opens: the main window this dialog belongs to.
    QWidget *FormOwner();
    void ShowNotices();

    TAppSupportSystem &support_;
};
