#pragma once

#include <QWidget>

class QLabel;
class QPaintEvent;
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

    // How long the work waits for the window manager to put the notice on screen before it starts
    // anyway: a launcher whose window never appears must still start the program.
    static constexpr int NoticeTimeoutMs = 3000;

    QLabel *Label1;

signals:
    // Right before the installer runs; the notice is on screen by then, or never came.
    void InstallationStarting();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void StartWork();

    bool ShownOnce = false;
    bool WaitingForNotice = false;
};
