#pragma once

#include <QWidget>

class QLabel;
class QShowEvent;

// The launcher's only window: a one-line notice shown while pending update packages are installed,
// after which the main program is started and the window (and with it the launcher) closes.
class TLauncherForm : public QWidget {
    Q_OBJECT
public:
    // The launcher works in the application directory (common/AppDirectory.h).
    explicit TLauncherForm(QWidget *parent = nullptr);

    // The launcher's whole work: install the packages meant for it, start the main program, close.
    void FormShow();

    QLabel *Label1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void PaintNotice();

    bool ShownOnce = false;
};
