#pragma once

#include "server/ExchangeService.h"
#include "server/HttpFrontend.h"
#include "server/ServerConfig.h"
#include "server/ServerContext.h"

#include <QProcess>
#include <QString>

#include <memory>
#include <thread>

namespace servertest {

// The server inside the test program: the exchange on 127.0.0.1 at a free port, served by its own
// threads until the object goes.
class LocalServer {
public:
    explicit LocalServer(const velmora::server::ServerConfig &config);
    ~LocalServer();

    int Port() const { return port_; }
    QString SyncUrl() const;
    velmora::server::ServerContext &Context() { return context_; }

private:
    velmora::server::ServerContext context_;
    velmora::server::ExchangeService exchange_;
    velmora::server::HttpFrontend http_;
    int port_ = 0;
    std::thread thread_;
};

// The velmora-server program, started with the given arguments and "serve --listen
// 127.0.0.1:0"; ready once it has printed its addresses (bounded in time).
class ServerProcess {
public:
    explicit ServerProcess(const QStringList &arguments);
    ~ServerProcess();

    bool Started() const { return !syncUrl_.isEmpty(); }
    QString SyncUrl() const { return syncUrl_; }
    // What it printed so far, both channels.
    QString Output();
    // SIGTERM, then waits for the end (bounded); its exit code, or -1 when it did not end.
    int Terminate(int timeoutMs = 30000);
    // The peak resident memory of the running process, in KiB (VmHWM).
    long PeakRssKiB() const;
    qint64 Pid() const { return process_.processId(); }

private:
    QProcess process_;
    QString output_;
    QString syncUrl_;
};

// A TCP connection to 127.0.0.1:port (-1 when refused), and a loop that sends all of bytes on
// it, for tests that speak HTTP by hand (half a request, a body that never comes).
int ConnectLoopback(int port);
bool SendAll(int socket, const QByteArray &bytes);

} // namespace servertest
