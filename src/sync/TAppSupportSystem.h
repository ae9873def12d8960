#pragma once

#include "sync/TApplicationUpdateModule.h"
#include "sync/TErrorReportModule.h"
#include "sync/TMessengerModule.h"
#include "sync/TSupportUi.h"
#include "sync/TSyncManager.h"
#include "sync/TUserDataUpdateModule.h"
#include "sync/TUserInfoModule.h"

#include <QDateTime>

#include <deque>
#include <memory>
#include <string>
#include <vector>

class QTimer;
class TFEvent;

// The program's one sync manager: fixes the application name and the modules, asks for the
// contact data on the first start, checks on a timer whether an exchange is due, decides what
// the user is asked when an exchange cannot start or fails, and installs delivered updates. The
// user interface reaches the exchange machinery only through this object: it listens to its
// events ("1011" state, "1001" error, "8" notification) and calls the operations below.
//
// Its questions and forms go through the installed TSupportUi. While none is installed, boxes
// answer Cancel and forms are not shown; both are logged.
//
// User-interface thread only.
class TAppSupportSystem : public TSyncManager {
public:
    // The application name sent with every request.
    static constexpr char AppNameText[] = "velmora_1_1";
    // The first check comes this long after construction, every further one this long after the
    // previous one.
    static constexpr int FirstCheckMs = 25000;
    static constexpr int CheckPeriodMs = 1800000;

    // Constructs the manager (restoring the stored state), registers the five modules, shows the
    // user information form on the very first start and starts the timer. Prefer Instance().
    TAppSupportSystem();
    ~TAppSupportSystem() override;

    // The one support system of the process, created by the first call.
    static TAppSupportSystem &Instance();
    // Whether Instance() has created it.
    static bool HasInstance();
    // Destroys the instance (tests, and the end of the program); an exchange that still runs is
    // abandoned as by Shutdown(). The next Instance() creates a fresh one.
    static void ResetInstance();

    // The user interface for boxes and forms; not owned, must outlive its use. Install before
    // the first Instance() (the first start shows a form during construction); installing
    // nullptr uninstalls it.
    static void InstallUi(TSupportUi *ui);
    static TSupportUi *Ui();

    // Timer intervals for the instances created from now on; tests shorten them. Zero or less
    // restores the default.
    static void SetTimerIntervals(int firstCheckMs, int checkPeriodMs);

    // Starts an exchange: interactive when the user asked for it, false from the timer. Asks for
    // the contact data while they were never entered, offers to abandon a pending offline
    // exchange, refuses while an exchange runs, then goes online.
    void StartSync(bool interactive);
    // Asks whether to abandon a pending offline exchange; on OK requires a new exchange
    // (state 1) and returns true.
    bool ConfirmOfflineCancel();
    // The base behaviour, then the connection question (user's exchange) or the offline wizard
    // (timer's exchange while one is still required).
    void HandleExchangeError(TFEvent *event) override;

    // The support dialog of the state panel's icon, through the installed interface.
    void ShowAppSupportForm();

    // Handlers declared on the update module and the installer.
    void OnUpdatesReceived(TFEvent *event);
    void OnInstallError(TFEvent *event);
    void OnUpdateRefused(TFEvent *event);

    // The timer's check; public so that tests can run one without waiting.
    void OnTimer();

    // Ends the program's part in an online exchange that still runs: the transfer is aborted
    // and the worker waited for up to waitMs; "LastSMState" keeps 3, so the next start asks for
    // a new exchange. Nothing is called back afterwards. Called when the main window closes.
    void Shutdown(int waitMs = 3000);

    // Marks a box or dialog of the support system as open for its lifetime; the timer starts no
    // exchange while one is open. The state panel holds one around its own box and file dialog.
    class DialogOpen {
    public:
        DialogOpen();
        ~DialogOpen();
        DialogOpen(const DialogOpen &) = delete;
        DialogOpen &operator=(const DialogOpen &) = delete;
    };
    // Whether a box or dialog of the support system is open.
    static bool IsDialogOpen();

    // Removes every declaration of that subscriber, so a listener destroyed before the support
    // system (a window of a test, or the main window at the end) is never called again.
    void ForgetSubscriber(const void *subscriber);

    // A notification as the user saw it on the state panel.
    struct TNotice {
        QDateTime Time;
        std::string Text; // code page 1251
    };
    // How many notifications are kept for the support dialog.
    static constexpr std::size_t KeptNotices = 20;
    // The last notifications of this run, oldest first: the state panel shows each only for a few
    // seconds, the support dialog lists them for reading at leisure.
    const std::deque<TNotice> &RecentNotices() const { return Notices; }

    // The registered modules, in registration order.
    const std::vector<TSyncModule *> &RegisteredModules() const { return Modules; }
    bool IsInteractive() const { return Interactive; }
    QTimer *GetTimer() const { return Timer; }

    // The exact texts (code page 1251).
    static std::string BusyText(); // "Программа обновляется в данный момент."
    static std::string ConnectionText(); // "Произошла ошибка подключения к серверу. \n..."
    static std::string OfflineCancelText(); // "Вы пытаетесь отменить процесс обновления ..."
    static std::string UpdatedText(); // "Приложение обновлено до версии: "
    static std::string InstallErrorText(); // "В процессе обновления приложения произошла ошибка"
    static std::string ErrorCaption();       // "Ошибка"
    static std::string WarningCaption();     // "Предупреждение"
    static std::string InformationCaption(); // "Информация"

protected:
    bool Interactive = false;
    QTimer *Timer = nullptr;

private:
    TSupportUi::TButton Ask(const std::string &text, const std::string &caption,
                            TSupportUi::TButtons buttons);
    void ShowUserInfoForm();
    void ShowOfflineWizard();
    // Opens one of the forms through the installed interface, counted as an open dialog; without
    // an interface the request is only logged.
    void ShowForm(void (TSupportUi::*show)(), const char *missingText);
    void Notify(const std::string &message);
    // Keeps every notification dispatched here, whoever raised it.
    void OnNotice(TFEvent *event);

    TMessengerModule Messenger;
    TErrorReportModule ErrorReport;
    TApplicationUpdateModule Update;
    TUserInfoModule UserInfo;
    TUserDataUpdateModule DataReceive;
    std::deque<TNotice> Notices;
};
