#include "sync/TAppSupportSystem.h"

#include "common/Cp1251.h"
#include "common/FileUtils.h"
#include "common/LogUtils.h"
#include "common/OutsideText.h"
#include "common/TAppConfig.h"
#include "packet/SyncProtocol.h"
#include "updater/TUpdater.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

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
std::string TAppSupportSystem::InstallingText() {
    return Utf8ToCp1251("Установка обновления...");
}
std::string TAppSupportSystem::NoAnswerText() {
    return Utf8ToCp1251("Сервер не отвечает");
}
std::string TAppSupportSystem::ErrorStatusText(long status) {
    return Utf8ToCp1251("Сервер ответил ошибкой (") + std::to_string(status) + ")";
}
std::string TAppSupportSystem::NotAnAnswerText() {
    return Utf8ToCp1251("Файл не является ответом сервера: выберите входящий файл (.in), который "
                        "сервер выдал в ответ на исходящий");
}
std::string TAppSupportSystem::OtherRequestText() {
    return Utf8ToCp1251("Этот ответ относится к другому запросу: создайте новый исходящий файл и "
                        "отправьте его");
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

TAppSupportSystem::TAppSupportSystem(TSupportUi &ui, TSupportTimings timings)
    : TSyncManager(SyncProtocol::AppName), ui_(ui), timings_(timings),
      timer_(std::make_unique<QTimer>()) {
    // First of all listeners, so a notification is kept, and a failure put into words, before
    // anyone shows it.
    DeclareEvent(evNotify, &TAppSupportSystem::OnNotice, this);
    DeclareEvent(evError, &TAppSupportSystem::OnExchangeFailure, this);
    DeclareEvent(evNetworkError, &TAppSupportSystem::OnExchangeFailure, this);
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
    // The launcher, and this program's installer before the window came up, refuse packages
    // without anyone to tell: the user hears it now.
    if (TUpdater::TakeUnheardRefusal())
        Notify(TUpdater::RefusedText());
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
    if (State != TSyncState::Required)
        return;
    // Nothing of a check may reach the event loop: it would come up as an error box while the
    // doctor is typing.
    try {
        StartSync(false);
    } catch (const std::exception &error) {
        WriteLog(2, Utf8ToCp1251("TAppSupportSystem::OnTimer ") + error.what());
    }
}

void TAppSupportSystem::StartSync(bool interactive) {
    interactive_ = interactive;
    fromTimer_ = !interactive;
    TAppConfig &config = TAppConfig::Instance();
    if (!config.ReadBool("UserInfoEntered", false, true)) {
        // The form opens for the user's own request only, never in the middle of their work.
        if (!interactive) {
            lastFailure_ =
                Utf8ToCp1251("Для обновления нужны контактные данные: нажмите \"Обновиться...\"");
            Notify(lastFailure_);
            return;
        }
        ShowForm(&TSupportUi::ShowUserInfoForm);
    }
    if (State == TSyncState::AwaitingAnswer && !ConfirmOfflineCancel())
        return;
    // No exchange without contact data.
    if (!config.ReadBool("UserInfoEntered", false, true))
        return;
    if (State == TSyncState::Running || ExchangeRunning()) {
        // Nothing went wrong: the exchange asked for is simply under way already.
        if (interactive)
            Ask(BusyText(), InformationCaption(), TSupportUi::TButtons::Ok);
        return;
    }
    lastFailure_.clear();
    SyncOnline();
}

void TAppSupportSystem::AcceptAnswerFile(const std::string &path) {
    interactive_ = true;
    fromTimer_ = false;
    lastFailure_.clear();
    ReceiveIncomePacket(path);
}

void TAppSupportSystem::CancelOnlineExchange() {
    if (!CancelOnline())
        return;
    lastFailure_.clear();
    Notify(Utf8ToCp1251("Обновление прервано"));
}

bool TAppSupportSystem::ConfirmOfflineCancel() {
    if (Ask(OfflineCancelText(), WarningCaption(), TSupportUi::TButtons::OkCancel) !=
        TSupportUi::TButton::Ok)
        return false;
    RequireSync();
    return true;
}

void TAppSupportSystem::SetState(int32_t newState) {
    if (newState == TSyncState::AwaitingAnswer && State != TSyncState::AwaitingAnswer)
        lastFailure_.clear();
    TSyncManager::SetState(newState);
}

void TAppSupportSystem::HandleExchangeError(TFEvent *event) {
    TSyncManager::HandleExchangeError(event);
    // The server could not be reached: the exchange is still due, so the timer tries again and
    // the strip offers "Обновиться..." with the reason. The wizard's "Отмена" relies on it.
    if (State == TSyncState::Idle)
        RequireSync();
    if (!interactive_)
        return;
    if (Ask(ConnectionQuestion(), ErrorCaption(), TSupportUi::TButtons::OkCancel) ==
        TSupportUi::TButton::Ok)
        ShowForm(&TSupportUi::ShowOfflineWizard);
}

std::string TAppSupportSystem::ConnectionQuestion() const {
    // The general text when the failure has no plainer words of its own.
    const std::string general = Utf8ToCp1251("Произошла ошибка подключения к серверу");
    if (lastFailure_.empty() || lastFailure_ == general)
        return ConnectionText();
    return lastFailure_ + Utf8ToCp1251(". \nЖелаете провести обновление приложения вручную?");
}

void TAppSupportSystem::OnExchangeFailure(TFEvent *event) {
    // Dispatched while the exchange ends: an online one is still in state Running.
    const bool online = State == TSyncState::Running;
    if (const auto *post = dynamic_cast<const TPostFailureEvent *>(event)) {
        switch (post->Kind) {
        case THTTPFailureKind::NoAnswer:
            lastFailure_ = NoAnswerText();
            break;
        case THTTPFailureKind::ErrorStatus:
            lastFailure_ = ErrorStatusText(post->HttpStatus);
            break;
        case THTTPFailureKind::Other:
            lastFailure_ = Utf8ToCp1251("Произошла ошибка подключения к серверу");
            break;
        }
    } else if (const auto *network = dynamic_cast<const TNetworkErrorEvent *>(event)) {
        if (network->Code != 2)
            lastFailure_ = Utf8ToCp1251("Произошла ошибка подключения к серверу");
        else if (online)
            lastFailure_ = Utf8ToCp1251("Сервер прислал ответ, который не удалось прочитать: "
                                        "повторите обновление позже");
        else
            lastFailure_ = NotAnAnswerText();
    } else if (const auto *error = dynamic_cast<const TErrorEvent *>(event)) {
        // A refusal is the server's own word to the user.
        if (error->Code == 1)
            lastFailure_ = error->Message.empty() ? Utf8ToCp1251("Сервер отказал в обновлении")
                                                  : error->Message;
        else if (online)
            lastFailure_ = Utf8ToCp1251("Сервер прислал ответ на другой запрос: повторите "
                                        "обновление");
        else
            lastFailure_ = OtherRequestText();
    }
}

void TAppSupportSystem::OnUpdatesReceived(TFEvent *) {
    // The packages are in "updates/"; they are installed once the whole answer is applied, so
    // that a failing installation is not taken for a failure of the update module's section.
    updatesDelivered_ = true;
}

void TAppSupportSystem::AnswerApplied() {
    lastFailure_.clear();
    if (updatesDelivered_) {
        updatesDelivered_ = false;
        InstallUpdates();
    } else if (!fromTimer_) {
        // The user asked for it: the exchange ends visibly, also when it brought nothing.
        Notify(Utf8ToCp1251("Синхронизация с сервером выполнена"));
    }
}

void TAppSupportSystem::InstallUpdates() {
    ui_.InstallationRunning(true);
    const auto shown = qScopeGuard([this] { ui_.InstallationRunning(false); });
    int installed = 0;
    installFailures_ = 0;
    signatureRefused_ = false;
    {
        TUpdater updater(false);
        updater.DeclareEvent(evError, &TAppSupportSystem::OnInstallError, this);
        installer_ = &updater;
        const auto forget = qScopeGuard([this] { installer_ = nullptr; });
        try {
            updater.Run();
        } catch (const std::exception &error) {
            // A settings file that cannot be written stops the installer outside its own
            // reporting; to the user it is a failed installation like any other.
            WriteLog(2, Utf8ToCp1251("TAppSupportSystem::InstallUpdates ") + error.what());
            ++installFailures_;
            Notify(InstallErrorText());
        }
        installed = updater.InstalledCount();
    }
    // Told just now (OnInstallError): not again at the next start.
    if (signatureRefused_)
        TUpdater::TakeUnheardRefusal();
    // "Updated" only when something of this program was installed.
    if (installed > 0)
        Notify(UpdatedText() + TAppConfig::Instance().ReadString("ApplicationVersion", "0", false));
    else if (installFailures_ == 0 &&
             !FindFiles(TAppConfig::Instance().AppPath + "updates" + QDir::separator().toLatin1(),
                        "*.zip")
                  .empty())
        Notify(Utf8ToCp1251("Получено обновление: оно будет установлено при следующем запуске "
                            "программы"));
}

void TAppSupportSystem::OnInstallError(TFEvent *event) {
    ++installFailures_;
    const auto *error = dynamic_cast<const TCodeMessageEvent *>(event);
    // A package refused for its signature is said in the installer's words, once however many
    // were refused: the user cannot tell one forged package from another, and the log names them.
    if (error && error->Code == TUpdater::kSignatureRefused) {
        if (!signatureRefused_)
            Notify(TUpdater::RefusedText());
        signatureRefused_ = true;
        return;
    }
    std::string reason;
    switch (error ? error->Code : -1) {
    case 0:
        reason = "его не удалось распаковать";
        break;
    case 1:
        reason = "он поврежден";
        break;
    case 2:
        reason = "он предназначен для другой версии программы";
        break;
    case 4:
        reason = "он установлен, но его не удалось удалить из папки обновлений";
        break;
    default:
        reason = "его установка завершилась ошибкой";
        break;
    }
    const std::string package =
        installer_ ? ToCp1251(QFileInfo(FromCp1251(installer_->CurrentPackage())).fileName())
                   : std::string();
    Notify(InstallErrorText() + Utf8ToCp1251(". Пакет \"") + package +
           Utf8ToCp1251("\" не установлен: ") + Utf8ToCp1251(reason.c_str()) + ".");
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

void TAppSupportSystem::OnNotice(TFEvent *event) {
    const auto *notify = dynamic_cast<const TModuleNotifyEvent *>(event);
    if (!notify)
        return;
    notices_.push_back({QDateTime::currentDateTime(), notify->Message});
    while (notices_.size() > KeptNotices)
        notices_.pop_front();
}
