#pragma once

#include "common/TFEvent.h"
#include "common/TStateObject.h"
#include "sync/TSyncState.h"
#include "transport/THTTPThread.h"
#include "transport/TProxyParameters.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class THTTPThread;
class TSyncAnswer;
class TSyncRequest;
class TSyncModule;

// "1002" with code 0 when the post of an online exchange failed, telling how (a TNetworkErrorEvent
// for every listener that needs no more).
class TPostFailureEvent : public TNetworkErrorEvent {
public:
    TPostFailureEvent(std::string message, THTTPFailureKind kind, long httpStatus)
        : TNetworkErrorEvent(evNetworkError, 0, std::move(message)), Kind(kind),
          HttpStatus(httpStatus) {}

    THTTPFailureKind Kind;
    long HttpStatus; // the status of an error answer, 0 otherwise
};

// Runs the exchanges with the support server. The state (TSyncState) tells the user interface
// where the installation stands. It is kept in "LastSMState" of "sini.dat"; a program that ended
// during an online exchange starts in state Required. Announces on its own dispatcher:
// TNetworkErrorEvent ("1002", code 0 failed post, code 2 unreadable answer), TErrorEvent ("1001",
// code 1 refusal, code 0 answer out of sequence, code 3 header values that cannot be stored),
// TModuleNotifyEvent ("8", a failed answer section) and the state changes ("1011"). Texts from the
// server in these events are cut for display (common/OutsideText.h); the log keeps them whole.
//
// The request carries "LastSessionTimeStamp"; an answer is applied only when it repeats it, and
// then stores the server's "userId" as "ApplicationId" and its "sessionId" as
// "LastSuccessSessionId". An answer is applied whole or not at all: its "userId" (1 to 64 digits
// and Latin letters) and "sessionId" (a 32-bit decimal integer) are checked before any section
// runs, and an answer with either unfit is refused like a refusal of the server.
//
// Requests are written in the UTF-8 text form, answers read in code page 1251 with references.
class TSyncManager : public TStateObject {
public:
    explicit TSyncManager(std::string appName);
    ~TSyncManager() override;

    // The base behaviour, then "LastSMState" = state (also when it did not change).
    void SetState(int32_t newState) override;
    // Marks an exchange as required (state Required).
    virtual void RequireSync();
    // Dispatches the event (taking it over), then returns to the state before the exchange.
    // The support system extends this.
    virtual void HandleExchangeError(TFEvent *event);

    // Starts an online exchange and returns at once; the answer is applied on this thread when
    // the worker has ended. Does nothing while an exchange is running.
    void SyncOnline();
    // Writes an offline request file at path and enters state AwaitingAnswer; errors leave this
    // call.
    void SaveOutgoingPacket(const std::string &path);
    // Reads and applies an answer packet, of the online exchange or chosen by the user.
    void ReceiveIncomePacket(const std::string &path);

    // A new request built from the registered modules; "LastSessionTimeStamp" is set to its
    // time stamp. Call FinishRequest once the request has been written.
    std::unique_ptr<TSyncRequest> BuildOutgoingPacket();
    // Lets the modules remove what they prepared for the last request built.
    void FinishRequest();
    // Removes what an earlier run left of its exchanges: request and answer files in TempPath
    // and whatever the modules left (TSyncModule::RemoveLeftovers). Call once at start, before
    // the first exchange.
    void RemoveExchangeLeftovers();

    // Modules are not owned; registration order is the order of the request's sections.
    void RegisterModule(TSyncModule *module) { modules_.push_back(module); }
    // The registered modules, in registration order.
    const std::vector<TSyncModule *> &RegisteredModules() const { return modules_; }
    // The first registered module of that type name, or nullptr.
    TSyncModule *FindModule(const std::string &typeName) const;
    // The proxy to use, or nullptr when "ProxyEnabled" is false.
    std::unique_ptr<TProxyParameters> GetProxyParameters() const;

    // The worker's completion, on this thread after it has ended: applies the answer or reports
    // the failure, then removes the request and answer files in every outcome.
    void OnThreadTerminate(THTTPThread *thread);

    // Ends the program's part in an online exchange that still runs: the transfer is aborted
    // and the worker waited for up to waitMs; "LastSMState" keeps Running, so the next start
    // asks for a new exchange. Nothing is called back afterwards.
    void Shutdown(int waitMs = 3000);
    // Abandons the running online exchange at the user's word: the transfer is aborted (the
    // worker waited for up to waitMs), its files removed, and the state is the one before the
    // exchange. Nothing of it is applied or reported afterwards. False when none was running.
    bool CancelOnline(int waitMs = 2000);

    // The message of an answer refused for header values that cannot be stored (code 3).
    static std::string UnstorableAnswerText();

    bool ExchangeRunning() const { return thread_ != nullptr; }
    // The bounds every online exchange runs within (tests shorten them).
    TTransferLimits TransferLimits;
    // The worker of the running online exchange, or nullptr.
    THTTPThread *RunningWorker() const { return thread_; }
    const std::string &GetRequestFile() const { return requestFile_; }
    const std::string &GetResponseFile() const { return responseFile_; }

protected:
    // The first step of an online exchange: remembers the state to return to on failure and
    // enters state Running.
    void MarkRunning();
    // Called when an answer has been applied: its sections handled and its bookkeeping stored,
    // before the state returns to Idle. Whatever the modules delivered can be put to use here.
    virtual void AnswerApplied() {}

private:
    // Why the answer's header values cannot be stored (for the log), or nothing when they can.
    static std::optional<std::string> UnstorableHeader(const TSyncAnswer &answer);
    void ApplyModuleSections(TSyncAnswer &answer);
    void StoreBookkeeping(const TSyncAnswer &answer);
    void FailExchange(TFEvent *event);
    void RemoveExchangeFiles();
    // Aborts the running worker, which will call nothing back; returns it (it deletes itself once
    // it has ended).
    THTTPThread *DetachWorker();
    // Aborts the running worker, waits for it up to waitMs and removes the exchange's files.
    void EndWorker(int waitMs, const char *caller);

    std::vector<TSyncModule *> modules_;
    std::string appName_;
    // The state to return to when an exchange fails.
    int32_t savedState_ = TSyncState::Idle;
    // The files of the running online exchange.
    std::string requestFile_;
    std::string responseFile_;
    // The running worker; it deletes itself.
    THTTPThread *thread_ = nullptr;
};
