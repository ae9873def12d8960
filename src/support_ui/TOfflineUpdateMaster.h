#pragma once

#include <QDialog>
#include <QString>

#include <string>

class QLabel;
class QPushButton;
class TAppSupportSystem;

// Leads the user through an exchange by file when the support server cannot be reached: writes
// the request (".out") where the user chooses, puts a shortcut to the server's upload page next to
// it, and tells the user to bring back the answer (".in") for the state panel's "Принять файл".
//   step 0 (Далее) -> step 1 (Сохранить, file chosen and written) -> step 2 (Готово) -> closed.
// "Отмена" closes at any step; what was written stays.
class TOfflineUpdateMaster : public QDialog {
    Q_OBJECT
public:
    // support: whose request the wizard writes; it must outlive the wizard.
    TOfflineUpdateMaster(TAppSupportSystem &support, QWidget *owner);

    // The name of the shortcut written beside the request file.
    static QString ShortcutName(); // "Форма синхронизации.url"
    // Where the shortcut for a request file goes: the request's folder, also at the root.
    static QString ShortcutPathFor(const QString &requestPath);
    // The shortcut's whole content (code page 1251): the section line, CR LF, "URL=" and the
    // address, no line end after it.
    static std::string ShortcutContent(const std::string &url);

    int Step() const { return step_; }
    // Shows the captions and text of a step (0, 1 or 2).
    void EnterStep(int step);

    QLabel *MessageLabel = nullptr;
    QPushButton *NextButton = nullptr;
    QPushButton *CancelButton = nullptr;

public slots:
    void NextButtonClick();
    void CancelButtonClick();

private:
    // Asks for the request file and writes it and the shortcut; true when both are written. A
    // failure is reported to the user and leaves the wizard at step 1.
    bool SaveRequest();

    TAppSupportSystem &support_;
    int step_ = 0;
};
