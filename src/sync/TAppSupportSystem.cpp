#include "sync/TAppSupportSystem.h"

#include "common/Cp1251.h"
#include "common/LogUtils.h"
#include "common/TAppConfig.h"
#include "transport/THTTPThread.h"
#include "updater/TUpdater.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>

namespace {

std::unique_ptr<TAppSupportSystem> &TheInstance() {
    static std::unique_ptr<TAppSupportSystem> instance;
    return instance;
}

TSupportUi *installedUi = nullptr;
int firstCheckMs = TAppSupportSystem::FirstCheckMs;
int checkPeriodMs = TAppSupportSystem::CheckPeriodMs;
int openDialogs = 0;

// Restarts the timer when the check ends, however it ends.
class TimerRestart {
public:
    explicit TimerRestart(QTimer *timer) : timer_(timer) {}
    ~TimerRestart() { timer_->start(); }
    TimerRestart(const TimerRestart &) = delete;
    TimerRestart &operator=(const TimerRestart &) = delete;

private:
    QTimer *timer_;
};

} // namespace

std::string TAppSupportSystem::BusyText() {
    return Utf8ToCp1251("Программа обновляется в данный момент.");
}
std::string TAppSupportSystem::ConnectionText() {
    return Utf8ToCp1251(
        "Произошла ошибка подключения к серверу. \nЖелаете провести обновление приложения "
        "вручную?");
}
std::string TAppSupportSystem::OfflineCancelText() {
    return Utf8ToCp1251(
        "Вы пытаетесь отменить процесс обновления программы. При этом вы не получите важные "
        "данные от разработчиков продукта и вам придется повторить процесс обновления "
        "заново. Подтвердите свое действие в случае, если утерян какой-либо из "
        "переданных файлов. ");
}
std::string TAppSupportSystem::UpdatedText() {
    return Utf8ToCp1251("Приложение обновлено до версии: ");
}
std::string TAppSupportSystem::InstallErrorText() {
    return Utf8ToCp1251("В процессе обновления приложения произошла ошибка");
}
std::string TAppSupportSystem::ErrorCaption() {
    return Utf8ToCp1251("Ошибка");
}
std::string TAppSupportSystem::WarningCaption() {
    return Utf8ToCp1251("Предупреждение");
}
std::string TAppSupportSystem::InformationCaption() {
    return Utf8ToCp1251("Информация");
}

TAppSupportSystem::TAppSupportSystem() : TSyncManager(AppNameText) {
    // First of all listeners, so a notification is kept before anyone shows it.
    DeclareEvent(evNotify, &TAppSupportSystem::OnNotice, this);
    RegisterModule(&Messenger);
    RegisterModule(&ErrorReport);
    RegisterModule(&Update);
    Update.DeclareEvent(evData, &TAppSupportSystem::OnUpdatesReceived, this);
    Update.DeclareEvent(evError, &TAppSupportSystem::OnUpdateRefused, this);
    RegisterModule(&UserInfo);
    RegisterModule(&DataReceive);

    TAppConfig &config = TAppConfig::Instance();
    if (config.ReadBool("firstLaunch", true, true)) {
        // Whatever the user does in the form: the first start is over. Without contact data the
        // next exchange asks for them again.
        try {
            ShowUserInfoForm();
        } catch (...) {
            config.WriteBool("firstLaunch", false, true);
            throw;
        }
        config.WriteBool("firstLaunch", false, true);
    }

    Timer = new QTimer();
    Timer->setInterval(firstCheckMs);
    QObject::connect(Timer, &QTimer::timeout, Timer, [this] { OnTimer(); });
    Timer->start();
    Interactive = false;
}

TAppSupportSystem::~TAppSupportSystem() {
    Shutdown(0);
    delete Timer;
}

TAppSupportSystem &TAppSupportSystem::Instance() {
    std::unique_ptr<TAppSupportSystem> &instance = TheInstance();
    if (!instance)
        instance = std::make_unique<TAppSupportSystem>();
    return *instance;
}

bool TAppSupportSystem::HasInstance() {
    return TheInstance() != nullptr;
}

void TAppSupportSystem::ResetInstance() {
    std::unique_ptr<TAppSupportSystem> &instance = TheInstance();
    if (!instance)
        return;
    instance->Shutdown();
    instance.reset();
}

void TAppSupportSystem::InstallUi(TSupportUi *ui) {
    installedUi = ui;
}

TSupportUi *TAppSupportSystem::Ui() {
    return installedUi;
}

void TAppSupportSystem::SetTimerIntervals(int firstCheck, int checkPeriod) {
    firstCheckMs = firstCheck > 0 ? firstCheck : FirstCheckMs;
    checkPeriodMs = checkPeriod > 0 ? checkPeriod : CheckPeriodMs;
}

TAppSupportSystem::DialogOpen::DialogOpen() {
    ++openDialogs;
}

TAppSupportSystem::DialogOpen::~DialogOpen() {
    --openDialogs;
}

bool TAppSupportSystem::IsDialogOpen() {
    return openDialogs > 0;
}

void TAppSupportSystem::ForgetSubscriber(const void *subscriber) {
    std::erase_if(Declarations, [subscriber](const auto &declaration) {
        return declaration->Subscriber == subscriber;
    });
}

TSupportUi::TButton TAppSupportSystem::Ask(const std::string &text, const std::string &caption,
                                           TSupportUi::TButtons buttons) {
    if (!installedUi) {
        WriteLog(2, Utf8ToCp1251("TAppSupportSystem: нет интерфейса для сообщения: ") + text);
        return buttons == TSupportUi::TButtons::Ok ? TSupportUi::TButton::Ok
                                                   : TSupportUi::TButton::Cancel;
    }
    DialogOpen open;
    return installedUi->ShowMessage(text, caption, buttons);
}

void TAppSupportSystem::ShowForm(void (TSupportUi::*show)(), const char *missingText) {
    if (!installedUi) {
        WriteLog(2, Utf8ToCp1251("TAppSupportSystem: ") + Utf8ToCp1251(missingText));
        return;
    }
    DialogOpen open;
    (installedUi->*show)();
}

void TAppSupportSystem::ShowUserInfoForm() {
    ShowForm(&TSupportUi::ShowUserInfoForm, "форма контактных данных недоступна");
}

void TAppSupportSystem::ShowOfflineWizard() {
    ShowForm(&TSupportUi::ShowOfflineWizard, "мастер автономного обновления недоступен");
}

void TAppSupportSystem::ShowAppSupportForm() {
    ShowForm(&TSupportUi::ShowAppSupportForm, "окно параметров работы приложения недоступно");
}

void TAppSupportSystem::OnTimer() {
    if (Timer->interval() != checkPeriodMs)
        Timer->setInterval(checkPeriodMs);
    // A check while one of our boxes or forms is open would stack a second exchange's questions
    // on the user's; this check is skipped and the next one comes a period later.
    if (IsDialogOpen())
        return;
    Timer->stop();
    TimerRestart restart(Timer);
    if (State == 1)
        StartSync(false);
}

void TAppSupportSystem::StartSync(bool interactive) {
    Interactive = interactive;
    TAppConfig &config = TAppConfig::Instance();
    if (!config.ReadBool("UserInfoEntered", false, true))
        ShowUserInfoForm();
    if (State == 2 && !ConfirmOfflineCancel())
        return;
    // No exchange without contact data.
    if (!config.ReadBool("UserInfoEntered", false, true))
        return;
    if (State == 3 || ExchangeRunning()) {
        // Nothing went wrong: the exchange asked for is simply under way already.
        Ask(BusyText(), InformationCaption(), TSupportUi::TButtons::Ok);
        return;
    }
    SyncOnline();
}

bool TAppSupportSystem::ConfirmOfflineCancel() {
    if (Ask(OfflineCancelText(), WarningCaption(), TSupportUi::TButtons::OkCancel) !=
        TSupportUi::TButton::Ok)
        return false;
    RequireSync();
    return true;
}

void TAppSupportSystem::HandleExchangeError(TFEvent *event) {
    TSyncManager::HandleExchangeError(event);
    if (Interactive) {
        if (Ask(ConnectionText(), ErrorCaption(), TSupportUi::TButtons::OkCancel) ==
            TSupportUi::TButton::Ok)
            ShowOfflineWizard();
    } else if (State == 1) {
        ShowOfflineWizard();
    }
}

void TAppSupportSystem::OnUpdatesReceived(TFEvent *) {
    {
        TUpdater updater(false);
        updater.DeclareEvent(evError, &TAppSupportSystem::OnInstallError, this);
        try {
            updater.Run();
        } catch (const std::exception &error) {
            // A settings file that cannot be written stops the installer outside its own
            // reporting; to the user it is a failed installation like any other.
            WriteLog(2, Utf8ToCp1251("TAppSupportSystem::OnUpdatesReceived ") + error.what());
            Notify(InstallErrorText());
        }
    }
    Notify(UpdatedText() + TAppConfig::Instance().ReadString("ApplicationVersion", "0", false));
}

void TAppSupportSystem::OnInstallError(TFEvent *) {
    Notify(InstallErrorText());
}

void TAppSupportSystem::OnUpdateRefused(TFEvent *event) {
    const auto *refusal = dynamic_cast<const TCodeMessageEvent *>(event);
    Notify(refusal ? refusal->Message : std::string());
}

void TAppSupportSystem::Notify(const std::string &message) {
    DispatchEvent(new TModuleNotifyEvent(evNotify, message));
}

void TAppSupportSystem::OnNotice(TFEvent *event) {
    const auto *notify = dynamic_cast<const TModuleNotifyEvent *>(event);
    if (!notify)
        return;
    Notices.push_back({QDateTime::currentDateTime(), notify->Message});
    while (Notices.size() > KeptNotices)
        Notices.pop_front();
}

void TAppSupportSystem::Shutdown(int waitMs) {
    if (!Thread)
        return;
    THTTPThread *thread = Thread;
    Thread = nullptr;
    // Nothing may come back into a support system that is ending; the state is left at 3 on
    // purpose, so the next start knows the exchange did not finish.
    thread->OnTerminate = nullptr;
    thread->Abort();
    if (!thread->wait(QDeadlineTimer(std::max(waitMs, 0))))
        WriteLog(2,
                 Utf8ToCp1251("TAppSupportSystem::Shutdown обмен данными не завершился вовремя"));
    for (const std::string &file : {RequestFile, ResponseFile})
        if (!file.empty())
            QFile::remove(FromCp1251(file));
}
