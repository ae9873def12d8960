#include "sync/TSyncManager.h"

#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "common/LogUtils.h"
#include "common/TAppConfig.h"
#include "common/TimeUtils.h"
#include "sync/TSyncData.h"
#include "sync/TSyncModule.h"
#include "transport/THTTPThread.h"
#include "transport/TProxyParameters.h"

#include <QDir>
#include <QFile>
#include <utility>

namespace {

// Runs the given cleanup when the scope ends, however it ends.
template <class F> class ScopeExit {
public:
    explicit ScopeExit(F f) : Cleanup(std::move(f)) {}
    ~ScopeExit() { Cleanup(); }
    ScopeExit(const ScopeExit &) = delete;
    ScopeExit &operator=(const ScopeExit &) = delete;

private:
    F Cleanup;
};

const char kStateKey[] = "LastSMState";

} // namespace

TSyncManager::TSyncManager(std::string appName)
    : TStateObject(0), AppName(std::move(appName)), SavedState(0) {
    int32_t state = TAppConfig::Instance().ReadInteger(kStateKey, 0, true);
    // The program ended while an online exchange was running: its answer is lost, so another
    // exchange is due.
    if (state == 3)
        state = 1;
    SavedState = state;
    SetState(state);
}

TSyncManager::~TSyncManager() {
    // A worker still running outlives the manager; it must not call back into it.
    if (Thread)
        Thread->OnTerminate = nullptr;
}

void TSyncManager::SetState(int32_t newState) {
    TStateObject::SetState(newState);
    TAppConfig::Instance().WriteInteger(kStateKey, newState, true);
}

void TSyncManager::RequireSync() {
    SetState(1);
}

void TSyncManager::HandleExchangeError(TFEvent *event) {
    FailExchange(event);
}

void TSyncManager::FailExchange(TFEvent *event) {
    // The state goes back even when a listener fails on the event.
    try {
        DispatchEvent(event);
    } catch (...) {
        SetState(SavedState);
        throw;
    }
    SetState(SavedState);
}

std::unique_ptr<TSyncData> TSyncManager::BuildOutgoingPacket() {
    TAppConfig &config = TAppConfig::Instance();
    auto request = std::make_unique<TSyncData>();
    request->SetUserId(config.ReadString("ApplicationId", "-1", true));
    const std::string stamp = std::to_string(UnixTimeNow());
    request->SetSessionTimeStamp(stamp);
    request->SetLastSuccessSessionId(config.ReadInteger("LastSuccessSessionId", -1, true));
    request->SetAppName(AppName);
    config.WriteString("LastSessionTimeStamp", stamp, true);
    for (TSyncModule *module : Modules)
        if (module->IsActive())
            module->FillRequest(request->AddModuleSection(module->GetName()), *request);
    return request;
}

void TSyncManager::FinishRequest() {
    for (TSyncModule *module : Modules)
        module->RequestFinished();
}

TSyncModule *TSyncManager::FindModule(const std::string &typeName) const {
    for (TSyncModule *module : Modules)
        if (module->GetName() == typeName)
            return module;
    return nullptr;
}

std::unique_ptr<TProxyParameters> TSyncManager::GetProxyParameters() const {
    return ::GetProxyParameters();
}

void TSyncManager::SaveOutgoingPacket(const std::string &path) {
    {
        ScopeExit finish([this] { FinishRequest(); });
        std::unique_ptr<TSyncData> request = BuildOutgoingPacket();
        request->WriteToFile(path);
    }
    SetState(2);
}

void TSyncManager::SyncOnline() {
    // One worker at a time: a second start would lose the first exchange's files.
    if (Thread)
        return;
    SavedState = State;
    RequestFile.clear();
    ResponseFile.clear();
    try {
        SetState(3);
        TAppConfig &config = TAppConfig::Instance();
        if (!QDir().mkpath(FromCp1251(config.TempPath)))
            throw EFCreateError("Cannot create " + config.TempPath);
        {
            ScopeExit finish([this] { FinishRequest(); });
            std::unique_ptr<TSyncData> request = BuildOutgoingPacket();
            RequestFile = config.TempPath + std::to_string(UnixTimeNow()) + ".out";
            request->WriteToFile(RequestFile);
            ResponseFile = config.TempPath + std::to_string(UnixTimeNow()) + ".in";
        }
        std::unique_ptr<TProxyParameters> proxy = GetProxyParameters();
        const std::string url = config.ReadString("SyncURL", "0", false);

        auto *thread = new THTTPThread();
        if (proxy)
            thread->SetProxy(std::move(proxy));
        // The worker's own completion handler calls this before the object deletes itself. A
        // separate connection to finished would not do: it is queued independently, and the
        // object may already be gone when it is delivered.
        thread->OnTerminate = [this](THTTPThread *done) { OnThreadTerminate(done); };
        Thread = thread;
        thread->SendPacket(RequestFile, ResponseFile, url);
    } catch (const std::exception &error) {
        const std::string text =
            Utf8ToCp1251("TSyncManager::SyncOnline Ошибка подготовки данных (") + error.what() +
            ")";
        WriteLog(2, text);
        Thread = nullptr;
        RemoveExchangeFiles();
        HandleExchangeError(new TNetworkErrorEvent(evNetworkError, 0, text));
    }
}

void TSyncManager::OnThreadTerminate(THTTPThread *thread) {
    // Whatever happens below, the exchange's files go and no exchange stays marked as running.
    ScopeExit cleanup([this] {
        Thread = nullptr;
        RemoveExchangeFiles();
    });
    try {
        std::unique_ptr<THTTPDataEvent> data(thread->DataEvent.release());
        std::unique_ptr<TNetworkErrorEvent> error(thread->ErrorEvent.release());
        // The worker leaves exactly one result; one that left none failed all the same.
        const bool noResult = !data && !error;
        if (data) {
            const std::string fileName = data->FileName;
            data.reset(); // consumed here, never dispatched
            ReceiveIncomePacket(fileName);
        }
        if (error)
            HandleExchangeError(error.release());
        if (noResult) {
            const std::string text = Utf8ToCp1251(
                "TSyncManager::OnThreadTerminate Обмен данными завершился без результата");
            WriteLog(2, text);
            HandleExchangeError(new TNetworkErrorEvent(evNetworkError, 0, text));
        }
    } catch (const std::exception &error) {
        // Nothing may leave a completion handler; the log keeps what went wrong.
        WriteLog(2, std::string("TSyncManager::OnThreadTerminate ") + error.what());
    } catch (...) {
        WriteLog(2, "TSyncManager::OnThreadTerminate");
    }
    if (State == 3) {
        try {
            SetState(SavedState);
        } catch (const std::exception &error) {
            WriteLog(2, std::string("TSyncManager::OnThreadTerminate ") + error.what());
        }
    }
}

void TSyncManager::ReceiveIncomePacket(const std::string &path) {
    if (State != 3)
        SavedState = State;
    try {
        auto answer = std::make_unique<TSyncData>();
        try {
            answer->ReadFormFile(path);
        } catch (const std::exception &error) {
            const std::string text =
                Utf8ToCp1251(
                    "TSyncManager::ReceiveIncomePacket Ошибка чтения полученных данных (") +
                error.what() + ")";
            WriteLog(2, text);
            answer.reset();
            FailExchange(new TNetworkErrorEvent(evNetworkError, 2, text));
            return;
        }
        if (!answer->ActionSucceeded()) {
            const std::string message = answer->GetErrorMessage();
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
        ApplyModuleSections(*answer);
        StoreBookkeeping(*answer);
        SetState(0);
        SavedState = 0;
    } catch (...) {
        // A failure after the checks (a settings file that cannot be written, a listener that
        // throws) must not leave the exchange marked as running.
        if (State == 3)
            SetState(SavedState);
        throw;
    }
}

void TSyncManager::ApplyModuleSections(TSyncData &answer) {
    for (const pugi::xml_node section : answer.ModuleSections()) {
        const std::string type = section.attribute("type").value();
        try {
            TSyncModule *module = FindModule(type);
            if (!module)
                throw Exception(
                    Utf8ToCp1251("раздел ответа не относится ни к одному модулю программы"));
            module->ProcessResponse(section, answer);
        } catch (const std::exception &error) {
            const std::string text = type + " : " + error.what();
            WriteLog(2, text);
            DispatchEvent(new TModuleNotifyEvent(evNotify, text));
        }
    }
}

void TSyncManager::StoreBookkeeping(const TSyncData &answer) {
    TAppConfig &config = TAppConfig::Instance();
    // The sections are applied already; an answer without a usable session number still gives
    // the installation its identifier, and the last good session number stays.
    try {
        config.WriteString("LastSuccessSessionId", std::to_string(answer.GetSessionId()), true);
    } catch (const EConvertError &error) {
        WriteLog(
            2, Utf8ToCp1251("TSyncManager::ReceiveIncomePacket Ответ сервера без номера сеанса (") +
                   error.what() + Utf8ToCp1251("); номер последнего успешного сеанса не изменен"));
    }
    config.WriteString("ApplicationId", answer.GetUserId(), true);
}

void TSyncManager::RemoveExchangeFiles() {
    for (const std::string *file : {&RequestFile, &ResponseFile})
        if (!file->empty())
            QFile::remove(FromCp1251(*file));
}
