#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

#include <optional>
#include <string>

class QLabel;
class QPushButton;
class TAppSupportSystem;
class TElidingLabel;
class TFEvent;
class TMessageLabel;

// The strip across the top of the main window: shows what the support system is doing, offers
// the one action that fits its state (start an exchange, accept the answer file of an offline
// exchange, abandon it or a running online exchange), says why the last exchange failed, scrolls
// the support system's notifications and reports the failures of the user's own exchanges in a
// box (never those of the timer's). Its settings icon opens the support dialog.
class TAppStatePanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int PanelWidth = 400;
    static constexpr int PanelHeight = 50;
    static constexpr int NotifyIntervalMs = 6000;
    // Background in the idle and waiting states (red 31, green 118, blue 34).
    static QColor NormalColor();
    // Background while an online exchange runs (the system colour of scroll bars).
    static QColor BusyColor();

    // Declares its handlers on the support system and shows its current state. The support system
    // must outlive the panel. notifyIntervalMs: how long each notification stays (tests shorten
    // it).
    TAppStatePanel(TAppSupportSystem &support, QWidget *parent,
                   int notifyIntervalMs = NotifyIntervalMs);
    // The strip of a window whose support system could not be started: the text and nothing
    // else, no settings icon, no action.
    TAppStatePanel(const QString &unavailableText, QWidget *parent);
    ~TAppStatePanel() override;

    // Shows the controls of a support state (TSyncState: idle, exchange required, offline answer
    // awaited, online exchange running).
    void UpdateActions(int state);

    // Shows that delivered updates are being installed (true), or the state again (false).
    void ShowInstalling(bool installing);

    void OnSupportStateChange(TFEvent *event);
    void OnSupportError(TFEvent *event);
    void OnSupportNetworkError(TFEvent *event);
    void OnSupportNotify(TFEvent *event);

    // "Обновление недоступно: нет доступа к папке программы"
    static QString UnavailableText();

    // The current background colour.
    QColor BackgroundColor() const;

    TElidingLabel *StateLabel = nullptr;
    TMessageLabel *LogLabel = nullptr;
    QPushButton *AvailableActionButton = nullptr;
    QPushButton *CancelSyncButton = nullptr;
    // The settings icon; a plain area when the picture could not be loaded, none without a
    // support system.
    QLabel *Image = nullptr;
    QWidget *ButtonPanel = nullptr;

public slots:
    void AvailableActionButtonClick();
    void CancelSyncButtonClick();
    void ImageClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateControls(int notifyIntervalMs);
    void CreateIcon();
    void SetBackground(const QColor &color);
    // A failure of an exchange in the support system's words: on the strip, and in a box when
    // the user started the exchange.
    void ShowFailure(const std::string &eventMessage);
    void ShowFailureBox(const QString &text);

    // Null when the support system could not be started.
    TAppSupportSystem *support_;
    // The box of an online exchange's failure, shown once its state has been restored.
    std::optional<QString> pendingFailure_;
};
