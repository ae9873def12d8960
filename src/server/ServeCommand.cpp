#include "server/ServeCommand.h"

#include "server/ExchangeService.h"
#include "server/HttpFrontend.h"
#include "server/ServerContext.h"
#include "server/ServerError.h"
#include "server/ServerLog.h"
#include "server/SigningKey.h"

#include <atomic>
#include <ostream>
#include <pthread.h>
#include <signal.h>
#include <thread>

namespace velmora::server {

namespace {

// Whether this server can publish packages: the key that signs them, or why there is none.
QString SigningState(const ServerConfig &config) {
    try {
        return QStringLiteral("public key %1 (%2)")
            .arg(SigningKey::Load(config.SigningKeyFile()).PublicKeyText(),
                 config.SigningKeyFile());
    } catch (const ServerError &error) {
        return QStringLiteral("nothing can be published: ") + QString::fromStdString(error.what());
    }
}

// What a server that stopped mid-exchange left in the temporary folder is older than this.
constexpr int64_t kStaleTemporarySeconds = 24 * 3600;

} // namespace

int RunServe(const ServerConfig &config, std::ostream &out) {
    // SIGTERM and SIGINT are taken by one thread with sigwait; blocked here, before any other
    // thread exists, they are blocked in every thread the server starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ServerContext context(config);
    if (const int swept = context.Files().SweepTemporaryFiles(kStaleTemporarySeconds))
        LogInfo(QStringLiteral("removed %1 temporary file(s) left by an earlier run").arg(swept));
    ExchangeService exchange(context);
    HttpFrontend http(context, exchange);
    ServerConfig shown = config;
    shown.listenPort = http.Bind(config.listenHost, config.listenPort);

    out << "velmora-server serving on " << shown.listenHost.toStdString() << ':' << shown.listenPort
        << '\n'
        << "  database: " << context.Db().Address().Display().toStdString() << '\n'
        << "  files:    " << context.Files().Root().toStdString() << '\n'
        << "  signing:  " << SigningState(config).toStdString() << '\n'
        << "Put these two lines into a client's conf.ini:\n"
        << "SyncURL=" << shown.PublicSyncUrl().toStdString() << '\n'
        << "WebFormURL=" << shown.PublicFormUrl().toStdString() << '\n'
        << "Staff pages: " << shown.PublicStaffUrl().toStdString()
        << " (accounts: velmora-server add-staff NAME)\n";
    out.flush();
    LogInfo(QStringLiteral("serving on %1:%2").arg(shown.listenHost).arg(shown.listenPort));

    std::atomic<bool> stoppedBySignal{false};
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        stoppedBySignal = true;
        LogInfo(QStringLiteral("%1: finishing the running exchanges")
                    .arg(signal == SIGTERM ? QStringLiteral("SIGTERM") : QStringLiteral("SIGINT")));
        http.Stop();
    });
    const bool served = http.Serve();
    const bool signalled = stoppedBySignal;
    if (!signalled)
        pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    if (!served && !signalled) {
        LogError(QStringLiteral("the HTTP server ended on its own"));
        return 1;
    }
    LogInfo(QStringLiteral("stopped"));
    return 0;
}

} // namespace velmora::server
