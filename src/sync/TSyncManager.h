#pragma once

#include "common/TStateObject.h"
#include "transport/TProxyParameters.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class THTTPThread;
class TSyncData;
class TSyncModule;

// Runs the exchanges with the support server. The state tells the user interface where the
// installation stands:
//   0 idle, 1 an exchange is required, 2 an offline request was written and its answer is
//   awaited, 3 an online exchange is running.
// The state is kept in "LastSMState" of "sini.dat"; a program that ended during an online
// exchange starts in state 1. Announces on its own dispatcher: TNetworkErrorEvent ("1002", code 0
// failed post, code 2 unreadable answer), TErrorEvent ("1001", code 1 refusal, code 0 answer out
// of sequence), TModuleNotifyEvent ("8", a failed answer section) and the state changes ("1011").
//
// The request carries "LastSessionTimeStamp"; an answer is applied only when it repeats it, and
// then stores the server's "userId" as "ApplicationId" and its "sessionId" as
// "LastSuccessSessionId".
class TSyncManager : public TStateObject {
public:
    explicit TSyncManager(std::string appName);
    ~TSyncManager() override;

    // The base behaviour, then "LastSMState" = state (also when it did not change).
    void SetState(int32_t newState) override;
    // Marks an exchange as required (state 1).
    virtual void RequireSync();
    // Dispatches the event (taking it over), then returns to the state before the exchange.
    // The support system extends this.
    virtual void HandleExchangeError(TFEvent *event);

    // Starts an online exchange and returns at once; the answer is applied on this thread when
    // the worker has ended. Does nothing while an exchange is running.
    void SyncOnline();
    // Writes an offline request file at path and enters state 2; errors leave this call.
    void SaveOutgoingPacket(const std::string &path);
    // Reads and applies an answer packet, of the online exchange or chosen by the user.
    void ReceiveIncomePacket(const std::string &path);

    // A new request built from the registered modules; "LastSessionTimeStamp" is set to its
    // time stamp. Call FinishRequest once the request has been written.
    std::unique_ptr<TSyncData> BuildOutgoingPacket();
    // Lets the modules remove what they prepared for the last request built.
    void FinishRequest();

    // Modules are not owned; registration order is the order of the request's sections.
    void RegisterModule(TSyncModule *module) { Modules.push_back(module); }
    // The first registered module of that type name, or nullptr.
    TSyncModule *FindModule(const std::string &typeName) const;
    // The proxy to use, or nullptr when "ProxyEnabled" is false.
    std::unique_ptr<TProxyParameters> GetProxyParameters() const;

    // The worker's completion, on this thread after it has ended: applies the answer or reports
    // the failure, then removes the request and answer files in every outcome.
    void OnThreadTerminate(THTTPThread *thread);

    bool ExchangeRunning() const { return Thread != nullptr; }
    const std::string &GetRequestFile() const { return RequestFile; }
    const std::string &GetResponseFile() const { return ResponseFile; }

protected:
    std::vector<TSyncModule *> Modules;
    std::string AppName;
    int32_t SavedState;
    std::string RequestFile;
    std::string ResponseFile;
    THTTPThread *Thread = nullptr;

private:
    void ApplyModuleSections(TSyncData &answer);
    void StoreBookkeeping(const TSyncData &answer);
    void FailExchange(TFEvent *event);
    void RemoveExchangeFiles();
};
