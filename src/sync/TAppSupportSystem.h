#pragma once

#include "sync/TApplicationUpdateModule.h"
#include "sync/TErrorReportModule.h"
#include "sync/TMessengerModule.h"
#include "sync/TSupportUi.h"
#include "sync/TSyncManager.h"
#include "sync/TUserDataUpdateModule.h"
#include "sync/TUserInfoModule.h"

#include <memory>
#include <string>

class QTimer;
class TFEvent;

// When the support system checks whether an exchange is due: the first check this long after
// Start, every further one this long after the previous one.
struct TSupportTimings {
    int FirstCheckMs = 25000;
    int CheckPeriodMs = 1800000;
};

// The program's sync manager: fixes the application name and the modules, asks for the contact
// data on the first start, checks on a timer whether an exchange is due, decides what the user
// is asked when an exchange cannot start or fails, and installs delivered updates. The user
// interface reaches the exchange machinery only through this object: it listens to its events
// ("1011" state, "1001" error, "8" notification) and calls the operations below.
//
// The main window owns it, with the user interface it asks its questions through, and hands it
// by reference to whatever needs it (the state panel, the support dialog, the wizard).
//
// User-interface thread only.
class TAppSupportSystem : public TSyncManager {
public:
    // Constructs the manager (restoring the stored state) and registers the five modules. Nothing
    // is shown and no timer runs before Start. ui is not owned and must outlive this object.
    explicit TAppSupportSystem(TSupportUi &ui, TSupportTimings timings = {});
    ~TAppSupportSystem() override;

    TAppSupportSystem(const TAppSupportSystem &) = delete;
    TAppSupportSystem &operator=(const TAppSupportSystem &) = delete;

    // Removes what an earlier run left of its exchanges, shows the user information form on the
    // very first start, then starts the timer. Called once, when whatever shows this object's
    // state is in place.
    void Start();

    // Starts an exchange: interactive when the user asked for it, false from the timer. Asks for
    // the contact data while they were never entered, offers to abandon a pending offline
    // exchange, refuses while an exchange runs, then goes online.
    void StartSync(bool interactive);
    // Asks whether to abandon a pending offline exchange; on OK requires a new exchange
    // (state Required) and returns true.
    bool ConfirmOfflineCancel();
    // The base behaviour, then the connection question (user's exchange) or the offline wizard
    // (timer's exchange while one is still required).
    void HandleExchangeError(TFEvent *event) override;

    // The support dialog of the state panel's icon, through the user interface.
    void ShowAppSupportForm();

    // Handlers declared on the update module and the installer. Delivered updates are installed
    // once the answer that brought them has been applied.
    void OnUpdatesReceived(TFEvent *event);
    void OnInstallError(TFEvent *event);
    void OnUpdateRefused(TFEvent *event);
    // Runs the installer over "updates/", then notifies the version now installed (after a
    // failed installation too).
    void InstallUpdates();

    // The timer's check; public so that tests can run one without waiting.
    void OnTimer();

    // Marks a box or dialog of the support system as open for its lifetime; the timer starts no
    // exchange while one is open. The state panel holds one around its own box and file dialog.
    class DialogOpen {
    public:
        explicit DialogOpen(TAppSupportSystem &support);
        ~DialogOpen();
        DialogOpen(const DialogOpen &) = delete;
        DialogOpen &operator=(const DialogOpen &) = delete;

    private:
        TAppSupportSystem &support_;
    };
    // Whether a box or dialog of the support system is open.
    bool IsDialogOpen() const { return openDialogs_ > 0; }

    // Removes every declaration of that subscriber, so a listener destroyed before the support
    // system (the state panel, a window of a test) is never called again.
    void ForgetSubscriber(const void *subscriber);

    bool IsInteractive() const { return interactive_; }
    QTimer *GetTimer() const { return timer_.get(); }

    // The exact texts (code page 1251).
    static std::string BusyText(); // "Программа обновляется в данный момент."
    static std::string ConnectionText(); // "Произошла ошибка подключения к серверу. \n..."
    static std::string OfflineCancelText(); // "Вы пытаетесь отменить процесс обновления ..."
    static std::string UpdatedText(); // "Приложения обновлено до версии: "
    static std::string InstallErrorText(); // "В процессе обновления приложения произошла ошибка"
    static std::string ErrorCaption();   // "Ошибка"
    static std::string WarningCaption(); // "Предупреждение"

protected:
    // Installs what the answer delivered.
    void AnswerApplied() override;

private:
    TSupportUi::TButton Ask(const std::string &text, const std::string &caption,
                            TSupportUi::TButtons buttons);
    // Opens one of the forms through the user interface, counted as an open dialog.
    void ShowForm(void (TSupportUi::*show)(TAppSupportSystem &));
    void Notify(const std::string &message);

    TSupportUi &ui_;
    TSupportTimings timings_;
    // True while the current or last exchange was started by the user.
    bool interactive_ = false;
    std::unique_ptr<QTimer> timer_;
    int openDialogs_ = 0;
    // The answer being applied delivered update packages.
    bool updatesDelivered_ = false;

    TMessengerModule messenger_;
    TErrorReportModule errorReport_;
    TApplicationUpdateModule update_;
    TUserInfoModule userInfo_;
    TUserDataUpdateModule dataReceive_;
};
