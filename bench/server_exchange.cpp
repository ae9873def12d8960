// Whole exchanges against velmora-server on 127.0.0.1: N clients (1, 8, 32) at once, each an
// installation of its own that posts a small request packet (its update section; contact data in
// its first), reads the answer packet, and sends the next request with the session it got, for a
// few seconds. Printed: exchanges per second and the p50/p99 latency of one exchange (post to
// answer read), on SQLite (the default, WAL) and on PostgreSQL (a cluster started for the run,
// synchronous_commit off as SQLite's NORMAL synchronisation), and the same clients against the
// same HTTP library answering a fixed byte string of the answer's size: the ceiling of the
// machine and the library. Clients and server share the machine's cores.
//
// server_exchange_bench [SECONDS]   (default 4 per measurement)

#include "server/ExchangeService.h"
#include "server/HttpFrontend.h"
#include "server/ServerContext.h"
#include "server/ServerLog.h"
#include "support/PostgresCluster.h"

#include "common/Cp1251.h"
#include "packet/SyncProtocol.h"
#include "packet/TSyncAnswer.h"
#include "packet/TSyncRequest.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using namespace velmora::server;
namespace sp = SyncProtocol;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
    double perSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    long failures = 0;
};

// One installation: builds its request packet, and reads what the answer says.
class Client {
public:
    Client(const QString &folder, int index) : folder_(folder), index_(index) {}

    std::string Request() {
        TSyncRequest request;
        request.SetUserId(userId_);
        request.SetSessionTimeStamp(std::to_string(1700000000 + ++exchanges_));
        request.SetLastSuccessSessionId(lastSession_);
        request.SetAppName(sp::AppName);
        TSyncData::AppendChildText(request.AddModuleSection(sp::ApplicationUpdateModule),
                                   sp::VersionElement, "1.0");
        // Contact data go with the first exchange only, as the program sends them until accepted.
        if (userId_ == sp::UnknownUserId) {
            pugi::xml_node info =
                request.AddModuleSection(sp::UserInfoModule).append_child(sp::UserInfoElement);
            for (const char *element : sp::ContactElements)
                TSyncData::AppendChildText(info, element,
                                           ToCp1251(QStringLiteral("Роддом %1").arg(index_)));
        }
        const std::string path = ToCp1251(folder_ + QStringLiteral("/request-%1.out").arg(index_));
        request.WriteToFile(path, TPacketText::Utf8);
        QFile file(FromCp1251(path));
        file.open(QIODevice::ReadOnly);
        return file.readAll().toStdString();
    }

    bool Accept(const std::string &body, bool parse) {
        if (!parse)
            return !body.empty();
        const std::string path = ToCp1251(folder_ + QStringLiteral("/answer-%1.in").arg(index_));
        {
            QFile file(FromCp1251(path));
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write(body.data(), qint64(body.size()));
        }
        TSyncAnswer answer;
        try {
            answer.ReadFormFile(path, TPacketText::Cp1251Refs);
            if (!answer.ActionSucceeded())
                return false;
            userId_ = answer.GetUserId();
            lastSession_ = answer.GetSessionId();
            return true;
        } catch (const std::exception &) {
            return false;
        }
    }

private:
    QString folder_;
    int index_;
    std::string userId_ = sp::UnknownUserId;
    int32_t lastSession_ = -1;
    int exchanges_ = 0;
};

// N clients posting to port for the given time; each exchange on a new connection, as the
// program's worker does.
Figures Measure(int port, int clients, double seconds, const QString &folder, bool parse) {
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::atomic<long> failures{0};
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            Client client(folder, c);
            while (Clock::now() < end) {
                const std::string request = client.Request();
                const Clock::time_point start = Clock::now();
                httplib::Client http("127.0.0.1", port);
                http.set_read_timeout(30);
                const httplib::Result result = http.Post(
                    "/sync", httplib::MultipartFormDataItems{{sp::FormField, request, "request.out",
                                                              "application/octet-stream"}});
                const bool ok =
                    result && result->status == 200 && client.Accept(result->body, parse);
                const double ms =
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                if (ok)
                    latencies[std::size_t(c)].push_back(ms);
                else
                    ++failures;
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    std::vector<double> all;
    for (const auto &list : latencies)
        all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    Figures figures;
    figures.failures = failures;
    if (all.empty())
        return figures;
    figures.perSecond = double(all.size()) / seconds;
    figures.p50Ms = all[all.size() / 2];
    figures.p99Ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    return figures;
}

void Print(const char *what, int clients, const Figures &figures) {
    std::printf(
        "%-34s %3d clients  %8.0f exchanges/s   p50 %7.2f ms   p99 %7.2f ms%s\n", what, clients,
        figures.perSecond, figures.p50Ms, figures.p99Ms,
        figures.failures ? qPrintable(QStringLiteral("   (%1 failed)").arg(figures.failures)) : "");
    std::fflush(stdout);
}

void Server(const char *what, const QString &database, double seconds) {
    QTemporaryDir dir;
    ServerConfig config;
    config.dataDir = dir.path();
    config.database = database;
    ServerContext context(config);
    ExchangeService exchange(context);
    HttpFrontend http(context, exchange);
    const int port = http.Bind(QStringLiteral("127.0.0.1"), 0);
    std::thread serving([&] { http.Serve(); });
    for (int clients : {1, 8, 32})
        Print(what, clients, Measure(port, clients, seconds, dir.path(), true));
    http.Stop();
    serving.join();
}

// The library's server with the listening queue velmora-server uses (see HttpFrontend).
class WideServer : public httplib::Server {
public:
    void WidenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};

void Ceiling(double seconds) {
    // The answer of an exchange is about this long.
    const std::string fixed(420, 'a');
    WideServer http;
    http.new_task_queue = [] { return new httplib::ThreadPool(16); };
    http.Post("/sync", [&](const httplib::Request &, httplib::Response &response) {
        response.set_content(fixed, "application/octet-stream");
    });
    const int port = http.bind_to_any_port("127.0.0.1");
    http.WidenBacklog();
    std::thread serving([&] { http.listen_after_bind(); });
    QTemporaryDir dir;
    for (int clients : {1, 8, 32})
        Print("ceiling: fixed bytes, same library", clients,
              Measure(port, clients, seconds, dir.path(), false));
    http.stop();
    serving.join();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
    SetLogSink([](LogLevel level, const QString &line) {
        if (level == LogLevel::Error)
            std::fprintf(stderr, "%s\n", qPrintable(line));
    });
    std::printf("server_exchange_bench: %.1f s per measurement, %u cores\n", seconds,
                std::thread::hardware_concurrency());
    {
        QTemporaryDir dir;
        Server("velmora-server, SQLite", QStringLiteral("sqlite:") + dir.path() + "/v.sqlite",
               seconds);
    }
    if (PostgresCluster::BinDir().isEmpty()) {
        std::printf("PostgreSQL is not installed: its figures are left out\n");
    } else {
        PostgresCluster cluster(true);
        Server("velmora-server, PostgreSQL", cluster.CreateDatabase(QStringLiteral("bench")),
               seconds);
    }
    Ceiling(seconds);
    return 0;
}
