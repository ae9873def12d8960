#pragma once

#include <QColor>
#include <QFrame>

class QLabel;
class QPushButton;
class TAppSupportSystem;
class TFEvent;
class TMessageLabel;

// The strip across the top of the main window: shows what the support system is doing, offers
// the one action that fits its state (start an exchange, accept the answer file of an offline
// exchange, abandon it), scrolls the support system's notifications and reports its errors. Its
// settings icon opens the support dialog.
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

    void OnSupportStateChange(TFEvent *event);
    void OnSupportError(TFEvent *event);
    void OnSupportNotify(TFEvent *event);

    // "Обновление недоступно: нет доступа к папке программы"
    static QString UnavailableText();

    // The current background colour.
    QColor BackgroundColor() const;

    QLabel *StateLabel = nullptr;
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

    // Null when the support system could not be started.
    TAppSupportSystem *support_;
};
