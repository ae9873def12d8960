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
class OfflineForm;
class ServerContext;
class StaffPages;

// The HTTP side: the exchange at POST /sync, the web form (/form, OfflineForm) and the staff
// pages (/staff/..., StaffPages) beside it. Connections are served by a pool of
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

    // Ends the connection with this answer: for a request whose body was not read (or not
    // whole), which the connection cannot carry past. The client reads the answer; what it still
    // sends is dropped.
    static void EndConnection(httplib::Response &response);

    // Streams a file as the response body, never holding it whole; a temporary file is removed
    // once it has been sent (or the connection has gone). ServerError when it cannot be read.
    enum class AfterSending { Keep, Remove };
    static void SendFile(httplib::Response &response, const QString &path, const char *contentType,
                         AfterSending after);

private:
    ServerContext &context_;
    ExchangeService &exchange_;
    std::unique_ptr<GracefulServer> http_;
    std::unique_ptr<OfflineForm> form_;
    std::unique_ptr<StaffPages> staff_;
    std::atomic<bool> stopping_{false};
};

} // namespace velmora::server
