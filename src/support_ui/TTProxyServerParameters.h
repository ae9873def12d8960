#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TCharSetEdit;

// Edits the proxy settings of "sini.dat" that every online exchange uses: direct connection or an
// HTTP proxy with host, port and optional credentials (the password shown as dots). Opened
// modally from the support dialog.
class TTProxyServerParameters : public QDialog {
    Q_OBJECT
public:
    explicit TTProxyServerParameters(QWidget *owner);

    // Fills the controls from "sini.dat".
    void LoadSettings();
    // Enables the controls the chosen connection type and the credentials check box call for.
    void UpdateControls();
    // Writes the controls to "sini.dat". A port that is not a number from 1 to 65535 (0 too
    // with the direct connection, which does not use it) is reported in an "Ошибка" box and
    // nothing at all is written; false then.
    bool SaveSettings();

    QLabel *Label5 = nullptr;
    QComboBox *TypeCB = nullptr;
    QFrame *ProxyParamsPanel = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *HostEdit = nullptr;
    QLabel *Label2 = nullptr;
    TCharSetEdit *PortEdit = nullptr;
    QCheckBox *AuthCB = nullptr;
    QFrame *AuthPanel = nullptr;
    QLabel *Label3 = nullptr;
    QLineEdit *UserEdit = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *PasswordEdit = nullptr;
    QPushButton *SaveButton = nullptr;
    QPushButton *CancelButton = nullptr;

public slots:
    void SaveButtonClick();
    void CancelButtonClick();

private:
    // Places the captions and edits for the font in use, and sizes the window to hold them.
    void LayOut();
};
