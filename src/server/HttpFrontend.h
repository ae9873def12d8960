#pragma once

#include <QString>

#include <atomic>
#include <memory>

namespace httplib {
class Server;
struct Response;
} // namespace httplib

namespace velmora::server {

class ExchangeService;
class GracefulServer;
class ServerContext;

// The HTTP side: the exchange at POST /sync; the web form (/form) and the staff pages
// (/staff/...) register their routes on Http() beside it. Connections are served by a pool of
// threads, each with its own database connection; nothing of an exchange stays in memory
// between requests.
class HttpFrontend {
public:
    HttpFrontend(ServerContext &context, ExchangeService &exchange);
    ~HttpFrontend();
    HttpFrontend(const HttpFrontend &) = delete;
    HttpFrontend &operator=(const HttpFrontend &) = delete;

    // Binds the address (port 0: a free port) and returns the port; ServerError when it cannot.
    int Bind(const QString &host, int port);
    // Serves until Stop(): the connections taken by then are served to their end, answers
    // included. False when serving failed.
    bool Serve();
    // Stops taking connections; any thread.
    void Stop();

    httplib::Server &Http();

    // Streams a file as the response body and removes it once it has been sent (or the
    // connection has gone).
    static void SendFileAndRemove(httplib::Response &response, const QString &path,
                                  const char *contentType);

private:
    ServerContext &context_;
    ExchangeService &exchange_;
    std::unique_ptr<GracefulServer> http_;
    std::atomic<bool> stopping_{false};
};

} // namespace velmora::server
