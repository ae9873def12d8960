#include "sync/TAppSupportSystem.h"

#include "common/Cp1251.h"
#include "common/LogUtils.h"
#include "common/OutsideText.h"
#include "common/TAppConfig.h"
#include "packet/SyncProtocol.h"
#include "updater/TUpdater.h"

#include <QScopeGuard>
#include <QTimer>

std::string TAppSupportSystem::BusyText() {
    return Utf8ToCp1251("Программа обновляется в данный момент.");
}
std::string TAppSupportSystem::ConnectionText() {
    return Utf8ToCp1251(
        "Произошла ошибка подключения к серверу. \nЖелаете провести обновление приложение "
        "вручную?");
}
std::string TAppSupportSystem::OfflineCancelText() {
    return Utf8ToCp1251(
        "Вы пытаетесь отменить процесс обновления программы. При этом вы не получите важные "
        "данные от разработчиков продукта и вам придется повотрить процесс обновления "
        "заново. Подтвердите свое действие в случае, если утерян какой-либо переданных "
        "файлов. ");
}
std::string TAppSupportSystem::UpdatedText() {
    return Utf8ToCp1251("Приложения обновлено до версии: ");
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

TAppSupportSystem::TAppSupportSystem(TSupportUi &ui, TSupportTimings timings)
    : TSyncManager(SyncProtocol::AppName), ui_(ui), timings_(timings),
      timer_(std::make_unique<QTimer>()) {
    RegisterModule(&messenger_);
    RegisterModule(&errorReport_);
    RegisterModule(&update_);
    update_.DeclareEvent(evData, &TAppSupportSystem::OnUpdatesReceived, this);
    update_.DeclareEvent(evError, &TAppSupportSystem::OnUpdateRefused, this);
    RegisterModule(&userInfo_);
    RegisterModule(&dataReceive_);

    timer_->setInterval(timings_.FirstCheckMs);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { OnTimer(); });
}

TAppSupportSystem::~TAppSupportSystem() {
    timer_->stop();
}

void TAppSupportSystem::Start() {
    RemoveExchangeLeftovers();
    TAppConfig &config = TAppConfig::Instance();
    if (config.ReadBool("firstLaunch", true, true)) {
        // Whatever the user does in the form: the first start is over. Without contact data the
        // next exchange asks for them again.
        try {
            ShowForm(&TSupportUi::ShowUserInfoForm);
        } catch (...) {
            config.WriteBool("firstLaunch", false, true);
            throw;
        }
        config.WriteBool("firstLaunch", false, true);
    }
    timer_->start();
}

TAppSupportSystem::DialogOpen::DialogOpen(TAppSupportSystem &support) : support_(support) {
    ++support_.openDialogs_;
}

TAppSupportSystem::DialogOpen::~DialogOpen() {
    --support_.openDialogs_;
}

void TAppSupportSystem::ForgetSubscriber(const void *subscriber) {
    std::erase_if(Declarations, [subscriber](const auto &declaration) {
        return declaration->Subscriber == subscriber;
    });
}

TSupportUi::TButton TAppSupportSystem::Ask(const std::string &text, const std::string &caption,
                                           TSupportUi::TButtons buttons) {
    DialogOpen open(*this);
    return ui_.ShowMessage(text, caption, buttons);
}

void TAppSupportSystem::ShowForm(void (TSupportUi::*show)(TAppSupportSystem &)) {
    DialogOpen open(*this);
    (ui_.*show)(*this);
}

void TAppSupportSystem::ShowAppSupportForm() {
    ShowForm(&TSupportUi::ShowAppSupportForm);
}

void TAppSupportSystem::OnTimer() {
    if (timer_->interval() != timings_.CheckPeriodMs)
        timer_->setInterval(timings_.CheckPeriodMs);
    // A check while one of our boxes or forms is open would stack a second exchange's questions
    // on the user's; this check is skipped and the next one comes a period later.
    if (IsDialogOpen())
        return;
    timer_->stop();
    // Started again when the check ends, however it ends.
    const auto restart = qScopeGuard([this] { timer_->start(); });
    if (State == TSyncState::Required)
        StartSync(false);
}

void TAppSupportSystem::StartSync(bool interactive) {
    interactive_ = interactive;
    TAppConfig &config = TAppConfig::Instance();
    if (!config.ReadBool("UserInfoEntered", false, true))
        ShowForm(&TSupportUi::ShowUserInfoForm);
    if (State == TSyncState::AwaitingAnswer && !ConfirmOfflineCancel())
        return;
    // No exchange without contact data.
    if (!config.ReadBool("UserInfoEntered", false, true))
        return;
    if (State == TSyncState::Running || ExchangeRunning()) {
        Ask(BusyText(), ErrorCaption(), TSupportUi::TButtons::Ok);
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
    if (interactive_) {
        if (Ask(ConnectionText(), ErrorCaption(), TSupportUi::TButtons::OkCancel) ==
            TSupportUi::TButton::Ok)
            ShowForm(&TSupportUi::ShowOfflineWizard);
    } else if (State == TSyncState::Required) {
        ShowForm(&TSupportUi::ShowOfflineWizard);
    }
}

void TAppSupportSystem::OnUpdatesReceived(TFEvent *) {
    // The packages are in "updates/"; they are installed once the whole answer is applied, so
    // that a failing installation is not taken for a failure of the update module's section.
    updatesDelivered_ = true;
}

void TAppSupportSystem::AnswerApplied() {
    if (!updatesDelivered_)
        return;
    updatesDelivered_ = false;
    InstallUpdates();
}

void TAppSupportSystem::InstallUpdates() {
    {
        TUpdater updater(false);
        updater.DeclareEvent(evError, &TAppSupportSystem::OnInstallError, this);
        try {
            updater.Run();
        } catch (const std::exception &error) {
            // A settings file that cannot be written stops the installer outside its own
            // reporting; to the user it is a failed installation like any other.
            WriteLog(2, Utf8ToCp1251("TAppSupportSystem::InstallUpdates ") + error.what());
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
    Notify(refusal ? ShortForUser(refusal->Message,
                                  Utf8ToCp1251("TAppSupportSystem: отказ в обновлении: "))
                   : std::string());
}

void TAppSupportSystem::Notify(const std::string &message) {
    DispatchEvent(new TModuleNotifyEvent(evNotify, message));
}
