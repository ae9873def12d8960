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

class QTimer;
class TFEvent;
class TUpdater;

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
    // exchange, refuses while an exchange runs, then goes online. The timer's exchange opens no
    // window at all: without contact data it does not start, and how it ends is shown on the
    // state panel only.
    void StartSync(bool interactive);
    // Applies the answer file the user chose for the waiting offline exchange.
    void AcceptAnswerFile(const std::string &path);
    // Abandons the running online exchange at the user's word; the state is the one before it.
    void CancelOnlineExchange();
    // Asks whether to abandon a pending offline exchange; on OK requires a new exchange
    // (state Required) and returns true.
    bool ConfirmOfflineCancel();
    // The base behaviour. A request written for the exchange by file starts a new exchange: the
    // reason of the last one's failure no longer applies.
    void SetState(int32_t newState) override;
    // The base behaviour; then, for the user's exchange, the exchange stays required and the
    // user is asked whether to update by file (the offline wizard). The timer's exchange stays
    // required and says why on the state panel.
    void HandleExchangeError(TFEvent *event) override;

    // The support dialog of the state panel's icon, through the user interface.
    void ShowAppSupportForm();

    // Handlers declared on the update module and the installer. Delivered updates are installed
    // once the answer that brought them has been applied.
    void OnUpdatesReceived(TFEvent *event);
    void OnInstallError(TFEvent *event);
    void OnUpdateRefused(TFEvent *event);
    // Runs the installer over "updates/" while the user interface shows it, then tells what it
    // did: the version now installed when a package of this program went in, which package
    // failed and why, or that a package waits for the next start (the launcher's).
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

    // A notification as the user saw it on the state panel.
    struct TNotice {
        QDateTime Time;
        std::string Text; // code page 1251
    };
    // How many notifications are kept for the support dialog.
    static constexpr std::size_t KeptNotices = 20;
    // The last notifications of this run, oldest first: the state panel shows each only for a few
    // seconds, the support dialog lists them for reading at leisure.
    const std::deque<TNotice> &RecentNotices() const { return notices_; }

    bool IsInteractive() const { return interactive_; }
    // Whether the current or last exchange was started by the timer; its failures are shown on
    // the state panel only, never in a window.
    bool StartedByTimer() const { return fromTimer_; }
    // Why the last exchange failed, in words for the user (code page 1251); empty when it did
    // not fail or another one has started since.
    const std::string &LastFailure() const { return lastFailure_; }
    QTimer *GetTimer() const { return timer_.get(); }

    // The exact texts (code page 1251).
    static std::string BusyText(); // "Программа обновляется в данный момент."
    static std::string ConnectionText(); // "Произошла ошибка подключения к серверу. \n..."
    static std::string OfflineCancelText(); // "Вы пытаетесь отменить процесс обновления ..."
    static std::string UpdatedText(); // "Приложение обновлено до версии: "
    static std::string InstallErrorText(); // "В процессе обновления приложения произошла ошибка"
    static std::string InstallingText();             // "Установка обновления..."
    static std::string NoAnswerText();               // "Сервер не отвечает"
    static std::string ErrorStatusText(long status); // "Сервер ответил ошибкой (500)"
    static std::string NotAnAnswerText(); // "Файл не является ответом сервера..."
    static std::string OtherRequestText(); // "Этот ответ относится к другому запросу: ..."
    static std::string ErrorCaption();       // "Ошибка"
    static std::string WarningCaption();     // "Предупреждение"
    static std::string InformationCaption(); // "Информация"

protected:
    // Installs what the answer delivered.
    void AnswerApplied() override;

private:
    TSupportUi::TButton Ask(const std::string &text, const std::string &caption,
                            TSupportUi::TButtons buttons);
    // Opens one of the forms through the user interface, counted as an open dialog.
    void ShowForm(void (TSupportUi::*show)(TAppSupportSystem &));
    void Notify(const std::string &message);
    // Keeps every notification dispatched here, whoever raised it.
    void OnNotice(TFEvent *event);
    // Puts every failure of an exchange into words (LastFailure), before anyone shows it.
    void OnExchangeFailure(TFEvent *event);
    // The question after the user's exchange could not reach the server, with its reason.
    std::string ConnectionQuestion() const;

    TSupportUi &ui_;
    TSupportTimings timings_;
    // True while the current or last exchange was started by the user.
    bool interactive_ = false;
    std::unique_ptr<QTimer> timer_;
    int openDialogs_ = 0;
    // The answer being applied delivered update packages.
    bool updatesDelivered_ = false;
    // True while the current or last exchange was started by the timer.
    bool fromTimer_ = false;
    std::string lastFailure_;
    // The installer while it runs, for its failures to name their package.
    const TUpdater *installer_ = nullptr;
    int installFailures_ = 0;
    // This installation run has told the user that a signature did not hold.
    bool signatureRefused_ = false;
    std::deque<TNotice> notices_;

    TMessengerModule messenger_;
    TErrorReportModule errorReport_;
    TApplicationUpdateModule update_;
    TUserInfoModule userInfo_;
    TUserDataUpdateModule dataReceive_;
};
