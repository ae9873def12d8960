#include "server/HttpFrontend.h"

#include "server/ConnectionStream.h"
#include "server/ExchangeService.h"
#include "server/OfflineForm.h"
#include "server/ServerContext.h"
#include "server/ServerError.h"
#include "server/ServerLog.h"
#include "server/StaffPages.h"
#include "server/UploadReceiver.h"
#include "server/WebPage.h"

#include "packet/SyncProtocol.h"

#include <QFile>

#include <httplib.h>

#include <memory>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace velmora::server {

namespace {

constexpr std::size_t kSendChunk = 64 * 1024;

// How the connection goes on after the current answer: on, closed (the server is stopping), or
// closed after the answer of a request whose body was not read (HttpFrontend::EndConnection).
// Each connection is served on one thread from its first request to its last.
enum class AfterAnswer { KeepAlive, Close, DropRestAndClose };
thread_local AfterAnswer afterAnswer = AfterAnswer::KeepAlive;

// A page that says what went wrong, leading back to where the person came from: the staff
// pages or the form.
WebPage WordedError(const httplib::Request &request, const QString &title, const QString &text) {
    const bool staff = request.path.rfind("/staff", 0) == 0;
    return ErrorPage(title, Html::Format("<p>{}</p>", {text}),
                     staff ? QStringLiteral("/staff/") : QStringLiteral("/form"),
                     staff ? QStringLiteral("К сводке") : QStringLiteral("К форме синхронизации"));
}

} // namespace

// httplib's own stop() marks the server as gone at once, and a response that is still being
// streamed (an answer with packages) is cut off there. Shutting the listening socket instead ends
// the accepting loop alone: the connections taken are served to their end, streams included,
// before Serve() returns.
class GracefulServer : public httplib::Server {
public:
    void StopListening() { ::shutdown(svr_sock_, SHUT_RDWR); }
    // The library listens with a backlog of 5: thirty clients connecting at once would wait for
    // the kernel to repeat their connection requests, a second each. Listening again on the
    // bound socket sets the system's maximum.
    bool WidenBacklog() { return ::listen(svr_sock_, SOMAXCONN) == 0; }

private:
    // The library's own loop over the requests of a connection keeps a connection whose body was
    // left unread, and takes the rest of that body for the next requests. This one ends it
    // instead when the handler said so.
    bool process_and_close_socket(socket_t socket) override {
        ConnectionStream stream(socket, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_,
                                write_timeout_usec_);
        bool served = true;
        for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
            if (!stream.AwaitNextRequest(keep_alive_timeout_sec_))
                break;
            afterAnswer = AfterAnswer::KeepAlive;
            bool closed = false;
            served = process_request(stream, left == 1, closed, nullptr);
            if (afterAnswer == AfterAnswer::DropRestAndClose)
                stream.EndAfterAnswer();
            if (!served || closed || afterAnswer != AfterAnswer::KeepAlive)
                break;
        }
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
        return served;
    }
};

HttpFrontend::HttpFrontend(ServerContext &context, ExchangeService &exchange)
    : context_(context), exchange_(exchange), http_(std::make_unique<GracefulServer>()) {
    httplib::Server &http = *http_;
    const int workers = context_.Config().workers;
    http.new_task_queue = [workers] { return new httplib::ThreadPool(std::size_t(workers)); };
    // A ward computer's line may be slow; a minute without a byte ends the connection.
    http.set_read_timeout(60);
    http.set_write_timeout(60);
    http.set_keep_alive_timeout(5);
    // The library's own bound on a body, above every limit of ours (requests, packages), which
    // say more precisely why they refuse.
    http.set_payload_max_length(
        std::size_t(std::max(context_.Config().maxRequestBytes * 2,
                             context_.Config().maxPackageBytes + (int64_t(1) << 20))));

    http.Post("/sync", [this](const httplib::Request &request, httplib::Response &response,
                              const httplib::ContentReader &reader) {
        // The program sends its whole request before it reads the answer: a request over the
        // limit is read on (up to twice the limit) so that the refusal reaches it.
        const int64_t limit = context_.Config().maxRequestBytes;
        const Upload upload = ReceiveUpload(request, reader, context_.Files(),
                                            SyncProtocol::FormField, {limit, limit * 2});
        ExchangeInput input;
        input.packetPath = upload.path;
        input.clientAddress = QString::fromStdString(request.remote_addr);
        input.channel = QStringLiteral("online");
        input.tooLarge = upload.tooLarge;
        const ExchangeOutput output = exchange_.Handle(input);
        if (!upload.path.isEmpty())
            QFile::remove(upload.path);
        if (upload.aborted) {
            // The rest of the body was never read: the connection cannot carry another request.
            response.status = 413;
            EndConnection(response);
        }
        SendFile(response, output.answerPath, "application/octet-stream", AfterSending::Remove);
    });
    http.Get("/sync", [](const httplib::Request &, httplib::Response &response) {
        response.status = 405;
        response.set_header("Allow", "POST");
        response.set_content("The exchange takes a request packet by POST.\n", "text/plain");
    });
    http.Get("/", [](const httplib::Request &, httplib::Response &response) {
        SendRedirect(response, QStringLiteral("/form"));
    });
    form_ = std::make_unique<OfflineForm>(context_, exchange_, http);
    staff_ = std::make_unique<StaffPages>(context_, http);
    // A body posted anywhere else is not read (the library would take it into memory whole).
    const auto unread = [](const httplib::Request &request, httplib::Response &response,
                           const httplib::ContentReader &) {
        response.status = request.method == "POST" ? 404 : 405;
        EndConnection(response);
    };
    http.Post(".*", unread);
    http.Put(".*", unread);
    http.Patch(".*", unread);
    http.Delete(".*", unread);
    // An error nobody answered in words (an unknown address, a request the library refused)
    // gets a page that says so, never an empty one.
    http.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request &request, httplib::Response &response) {
            if (!response.body.empty() || response.has_header("Content-Type") ||
                response.has_header("Location"))
                return httplib::Server::HandlerResponse::Unhandled;
            const bool missing = response.status == 404;
            SendPage(response, response.status,
                     WordedError(request,
                                 missing ? QStringLiteral("Страница не найдена")
                                         : QStringLiteral("Запрос не выполнен"),
                                 missing ? QStringLiteral("По этому адресу ничего нет.")
                                         : QStringLiteral("Сервер не смог выполнить этот "
                                                          "запрос (код %1).")
                                               .arg(response.status)));
            return httplib::Server::HandlerResponse::Handled;
        }));
    // While stopping, every answer ends its connection, so that no client keeps one open.
    http.set_post_routing_handler([this](const httplib::Request &, httplib::Response &response) {
        if (stopping_) {
            response.set_header("Connection", "close");
            if (afterAnswer == AfterAnswer::KeepAlive)
                afterAnswer = AfterAnswer::Close;
        }
    });
    http.set_exception_handler(
        [](const httplib::Request &request, httplib::Response &response, std::exception_ptr error) {
            QString what = QStringLiteral("unknown error");
            try {
                std::rethrow_exception(error);
            } catch (const std::exception &e) {
                what = QString::fromStdString(e.what());
            } catch (...) {
            }
            LogError(QStringLiteral("%1 %2 from %3 failed: %4")
                         .arg(QString::fromStdString(request.method),
                              QString::fromStdString(request.path),
                              QString::fromStdString(request.remote_addr), what));
            // The program reads no page; a person in a browser gets one in words.
            if (request.path == "/sync") {
                response.status = 500;
                response.set_content("The server could not answer this request.\n", "text/plain");
                return;
            }
            response.headers.clear();
            SendPage(response, 500,
                     WordedError(request, QStringLiteral("Ошибка на сервере"),
                                 QStringLiteral("На сервере произошла ошибка, запрос не "
                                                "выполнен. Повторите попытку позже.")));
        });
}

HttpFrontend::~HttpFrontend() = default;

httplib::Server &HttpFrontend::Http() {
    return *http_;
}

int HttpFrontend::Bind(const QString &host, int port) {
    const std::string address = host.toStdString();
    int bound = port;
    if (port == 0)
        bound = http_->bind_to_any_port(address);
    else if (!http_->bind_to_port(address, port))
        bound = -1;
    if (bound <= 0)
        throw ServerError(QStringLiteral("cannot listen on %1:%2 (in use, or no such address)")
                              .arg(host)
                              .arg(port)
                              .toStdString());
    if (!http_->WidenBacklog())
        LogWarning(QStringLiteral("the listening queue stays at the library's 5 connections"));
    return bound;
}

bool HttpFrontend::Serve() {
    // The accepting loop reports its end by a closed socket as a failure.
    return http_->listen_after_bind() || stopping_;
}

void HttpFrontend::Stop() {
    stopping_ = true;
    http_->StopListening();
}

void HttpFrontend::EndConnection(httplib::Response &response) {
    response.set_header("Connection", "close");
    afterAnswer = AfterAnswer::DropRestAndClose;
}

void HttpFrontend::SendFile(httplib::Response &response, const QString &path,
                            const char *contentType, AfterSending after) {
    auto file = std::make_shared<QFile>(path);
    const bool remove = after == AfterSending::Remove;
    if (!file->open(QIODevice::ReadOnly)) {
        if (remove)
            QFile::remove(path);
        throw ServerError(
            QStringLiteral("cannot read %1: %2").arg(path, file->errorString()).toStdString());
    }
    const qint64 size = file->size();
    response.set_content_provider(
        std::size_t(size), contentType,
        [file, path, remove, size](std::size_t offset, std::size_t length,
                                   httplib::DataSink &sink) {
            std::vector<char> buffer(std::min(length, kSendChunk));
            if (!file->seek(qint64(offset)))
                return false;
            const qint64 got = file->read(buffer.data(), qint64(buffer.size()));
            if (got <= 0)
                return false;
            // A temporary file is gone before its last bytes leave: whoever has the whole
            // answer finds nothing of it left behind.
            if (remove && qint64(offset) + got >= size)
                QFile::remove(path);
            return sink.write(buffer.data(), std::size_t(got));
        },
        [file, path, remove](bool) {
            file->close();
            if (remove)
                QFile::remove(path);
        });
}

} // namespace velmora::server
