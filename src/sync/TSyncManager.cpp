#include "sync/TSyncManager.h"

#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "common/LogUtils.h"
#include "common/OutsideText.h"
#include "common/TAppConfig.h"
#include "common/TimeUtils.h"
#include "packet/Decimal.h"
#include "packet/SyncProtocol.h"
#include "packet/TSyncAnswer.h"
#include "packet/TSyncRequest.h"
#include "sync/ProxySettings.h"
#include "sync/TSyncModule.h"
#include "transport/THTTPThread.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace {

const char kStateKey[] = "LastSMState";

} // namespace

TSyncManager::TSyncManager(std::string appName)
    : TStateObject(TSyncState::Idle), appName_(std::move(appName)) {
    int32_t state = TAppConfig::Instance().ReadInteger(kStateKey, TSyncState::Idle, true);
    // The program ended while an online exchange was running: its answer is lost, so another
    // exchange is due.
    if (state == TSyncState::Running)
        state = TSyncState::Required;
    savedState_ = state;
    SetState(state);
}

TSyncManager::~TSyncManager() {
    // A worker still running outlives the manager: it is told to stop and must not call back.
    if (thread_) {
        DetachWorker();
        RemoveExchangeFiles();
    }
}

void TSyncManager::SetState(int32_t newState) {
    TStateObject::SetState(newState);
    TAppConfig::Instance().WriteInteger(kStateKey, newState, true);
}

void TSyncManager::RequireSync() {
    SetState(TSyncState::Required);
}

void TSyncManager::HandleExchangeError(TFEvent *event) {
    FailExchange(event);
}

void TSyncManager::FailExchange(TFEvent *event) {
    // The state goes back even when a listener fails on the event.
    try {
        DispatchEvent(event);
    } catch (...) {
        SetState(savedState_);
        throw;
    }
    SetState(savedState_);
}

void TSyncManager::MarkRunning() {
    savedState_ = State;
    SetState(TSyncState::Running);
}

std::unique_ptr<TSyncRequest> TSyncManager::BuildOutgoingPacket() {
    TAppConfig &config = TAppConfig::Instance();
    auto request = std::make_unique<TSyncRequest>();
    request->SetUserId(config.ReadString("ApplicationId", SyncProtocol::UnknownUserId, true));
    const std::string stamp = std::to_string(UnixTimeNow());
    request->SetSessionTimeStamp(stamp);
    request->SetLastSuccessSessionId(config.ReadInteger("LastSuccessSessionId", -1, true));
    request->SetAppName(appName_);
    config.WriteString("LastSessionTimeStamp", stamp, true);
    for (TSyncModule *module : modules_)
        if (module->IsActive())
            module->FillRequest(request->AddModuleSection(module->GetName()), *request);
    return request;
}

void TSyncManager::FinishRequest() {
    for (TSyncModule *module : modules_)
        module->RequestFinished();
}

void TSyncManager::RemoveExchangeLeftovers() {
    if (thread_)
        return;
    const QDir temp(FromCp1251(TAppConfig::Instance().TempPath));
    const QStringList names = temp.entryList({QStringLiteral("*") + SyncProtocol::RequestExtension,
                                              QStringLiteral("*") + SyncProtocol::AnswerExtension},
                                             QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        QFile::remove(temp.filePath(name));
    for (TSyncModule *module : modules_)
        module->RemoveLeftovers();
}

TSyncModule *TSyncManager::FindModule(const std::string &typeName) const {
    for (TSyncModule *module : modules_)
        if (module->GetName() == typeName)
            return module;
    return nullptr;
}

std::unique_ptr<TProxyParameters> TSyncManager::GetProxyParameters() const {
    return ::GetProxyParameters();
}

void TSyncManager::SaveOutgoingPacket(const std::string &path) {
    {
        const auto finish = qScopeGuard([this] { FinishRequest(); });
        std::unique_ptr<TSyncRequest> request = BuildOutgoingPacket();
        request->WriteToFile(path, TPacketText::Utf8);
    }
    SetState(TSyncState::AwaitingAnswer);
}

void TSyncManager::SyncOnline() {
    // One worker at a time: a second start would lose the first exchange's files.
    if (thread_)
        return;
    requestFile_.clear();
    responseFile_.clear();
    try {
        MarkRunning();
        TAppConfig &config = TAppConfig::Instance();
        if (!QDir().mkpath(FromCp1251(config.TempPath)))
            throw EFCreateError("Cannot create " + config.TempPath);
        {
            const auto finish = qScopeGuard([this] { FinishRequest(); });
            std::unique_ptr<TSyncRequest> request = BuildOutgoingPacket();
            requestFile_ =
                config.TempPath + std::to_string(UnixTimeNow()) + SyncProtocol::RequestExtension;
            request->WriteToFile(requestFile_, TPacketText::Utf8);
            responseFile_ =
                config.TempPath + std::to_string(UnixTimeNow()) + SyncProtocol::AnswerExtension;
        }
        std::unique_ptr<TProxyParameters> proxy = GetProxyParameters();
        const std::string url = config.ReadString("SyncURL", "0", false);

        auto *thread = new THTTPThread();
        thread->Limits = TransferLimits;
        if (proxy)
            thread->SetProxy(std::move(proxy));
        // The worker's own completion handler calls this before the object deletes itself. A
        // separate connection to finished would not do: it is queued independently, and the
        // object may already be gone when it is delivered.
        thread->OnTerminate = [this](THTTPThread *done) { OnThreadTerminate(done); };
        thread_ = thread;
        thread->SendPacket(requestFile_, responseFile_, url);
    } catch (const std::exception &error) {
        const std::string text =
            Utf8ToCp1251("TSyncManager::SyncOnline Ошибка подготовки данных (") + error.what() +
            ")";
        WriteLog(2, text);
        thread_ = nullptr;
        RemoveExchangeFiles();
        HandleExchangeError(new TNetworkErrorEvent(evNetworkError, 0, text));
    }
}

void TSyncManager::OnThreadTerminate(THTTPThread *thread) {
    // Whatever happens below, the exchange's files go and no exchange stays marked as running.
    const auto cleanup = qScopeGuard([this] {
        thread_ = nullptr;
        RemoveExchangeFiles();
    });
    try {
        // The worker hands over one result: the answer file, or why the post failed. A worker
        // that left none failed all the same.
        const std::optional<THTTPResult> result = std::move(thread->Result);
        if (!result) {
            const std::string text = Utf8ToCp1251(
                "TSyncManager::OnThreadTerminate Обмен данными завершился без результата");
            WriteLog(2, text);
            HandleExchangeError(new TNetworkErrorEvent(evNetworkError, 0, text));
        } else if (result->Failure) {
            HandleExchangeError(
                new TPostFailureEvent(*result->Failure, result->FailureKind, result->HttpStatus));
        } else {
            ReceiveIncomePacket(result->ResponseFile);
        }
    } catch (const std::exception &error) {
        // Nothing may leave a completion handler; the log keeps what went wrong.
        WriteLog(2, std::string("TSyncManager::OnThreadTerminate ") + error.what());
    } catch (...) {
        WriteLog(2, "TSyncManager::OnThreadTerminate");
    }
    if (State == TSyncState::Running) {
        try {
            SetState(savedState_);
        } catch (const std::exception &error) {
            WriteLog(2, std::string("TSyncManager::OnThreadTerminate ") + error.what());
        }
    }
}

void TSyncManager::ReceiveIncomePacket(const std::string &path) {
    if (State != TSyncState::Running)
        savedState_ = State;
    try {
        auto answer = std::make_unique<TSyncAnswer>();
        try {
            answer->ReadFormFile(path, TPacketText::Cp1251Refs);
        } catch (const std::exception &error) {
            const std::string text =
                Utf8ToCp1251(
                    "TSyncManager::ReceiveIncomePacket Ошибка чтения полученных данных (") +
                error.what() + ")";
            WriteLog(2, text);
            answer.reset();
            FailExchange(new TNetworkErrorEvent(evNetworkError, 2, ShortForDisplay(text)));
            return;
        }
        if (!answer->ActionSucceeded()) {
            const std::string message = ShortForUser(
                answer->GetErrorMessage(),
                Utf8ToCp1251("TSyncManager::ReceiveIncomePacket Сервер отказал в обмене: "));
            answer.reset();
            FailExchange(new TErrorEvent(evError, 1, message));
            return;
        }
        if (answer->GetSessionTimeStamp() !=
            TAppConfig::Instance().ReadString("LastSessionTimeStamp", "0", true)) {
            answer.reset();
            FailExchange(new TErrorEvent(
                evError, 0, Utf8ToCp1251("Нарушена последовательность обновления программы")));
            return;
        }
        // Whole answers or none: what will be stored is checked before any section runs.
        if (const std::optional<std::string> problem = UnstorableHeader(*answer)) {
            WriteLog(2,
                     Utf8ToCp1251("TSyncManager::ReceiveIncomePacket Ответ сервера не принят: ") +
                         *problem);
            answer.reset();
            FailExchange(new TErrorEvent(evError, 3, UnstorableAnswerText()));
            return;
        }
        ApplyModuleSections(*answer);
        StoreBookkeeping(*answer);
        // The answer's streams on the packet file are closed before anything else runs.
        answer.reset();
        AnswerApplied();
        SetState(TSyncState::Idle);
        savedState_ = TSyncState::Idle;
    } catch (...) {
        // A failure after the checks (a settings file that cannot be written, a listener that
        // throws) must not leave the exchange marked as running.
        if (State == TSyncState::Running)
            SetState(savedState_);
        throw;
    }
}

std::string TSyncManager::UnstorableAnswerText() {
    return Utf8ToCp1251("Ответ сервера содержит недопустимые данные и не применен");
}

std::optional<std::string> TSyncManager::UnstorableHeader(const TSyncAnswer &answer) {
    // The values as the log shows them: cut, with their length.
    const auto quoted = [](const std::string &value) {
        return "\"" + ShortForDisplay(value) + "\" (" + std::to_string(value.size()) +
               Utf8ToCp1251(" байт)");
    };
    const std::string userId = answer.GetUserId();
    if (!TSyncData::IsUserId(userId))
        return Utf8ToCp1251("недопустимый идентификатор установки userId ") + quoted(userId);
    int32_t sessionId = 0;
    const std::string session = answer.HeaderText(SyncProtocol::SessionIdElement);
    if (!ParseDecimal(session, sessionId))
        return Utf8ToCp1251("недопустимый номер сеанса sessionId ") + quoted(session);
    return std::nullopt;
}

void TSyncManager::ApplyModuleSections(TSyncAnswer &answer) {
    for (const pugi::xml_node section : answer.ModuleSections()) {
        const std::string type = section.attribute(SyncProtocol::TypeAttribute).value();
        try {
            TSyncModule *module = FindModule(type);
            if (!module)
                throw Exception(
                    Utf8ToCp1251("раздел ответа не относится ни к одному модулю программы"));
            module->ProcessResponse(section, answer);
        } catch (const std::exception &error) {
            const std::string text = type + " : " + error.what();
            WriteLog(2, text);
            DispatchEvent(new TModuleNotifyEvent(evNotify, ShortForDisplay(text)));
        }
    }
}

void TSyncManager::StoreBookkeeping(const TSyncAnswer &answer) {
    // Both values were checked before the sections ran.
    TAppConfig &config = TAppConfig::Instance();
    config.WriteString("LastSuccessSessionId", std::to_string(answer.GetSessionId()), true);
    config.WriteString("ApplicationId", answer.GetUserId(), true);
}

void TSyncManager::RemoveExchangeFiles() {
    for (const std::string *file : {&requestFile_, &responseFile_})
        if (!file->empty())
            QFile::remove(FromCp1251(*file));
}

THTTPThread *TSyncManager::DetachWorker() {
    THTTPThread *thread = thread_;
    thread_ = nullptr;
    // Nothing may come back into a manager that is ending; the state is left at Running on
    // purpose, so the next start knows the exchange did not finish.
    thread->OnTerminate = nullptr;
    thread->Abort();
    return thread;
}

void TSyncManager::Shutdown(int waitMs) {
    if (!thread_)
        return;
    EndWorker(waitMs, "TSyncManager::Shutdown");
}

bool TSyncManager::CancelOnline(int waitMs) {
    if (!thread_)
        return false;
    EndWorker(waitMs, "TSyncManager::CancelOnline");
    WriteLog(1, Utf8ToCp1251("TSyncManager::CancelOnline обмен данными прерван пользователем"));
    SetState(savedState_);
    return true;
}

void TSyncManager::EndWorker(int waitMs, const char *caller) {
    THTTPThread *thread = DetachWorker();
    // A worker past the wait deletes itself when it ends; its files are gone by then.
    if (!thread->wait(QDeadlineTimer(std::max(waitMs, 0))))
        WriteLog(2, std::string(caller) + Utf8ToCp1251(" обмен данными не завершился вовремя"));
    RemoveExchangeFiles();
}
