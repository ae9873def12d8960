#pragma once

#include "transport/TProxyParameters.h"

#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Bounds of one exchange on the network: a server cannot keep the program waiting, nor fill its
// disk. Every bound ends the exchange on the error path.
struct TTransferLimits {
    // The longest answer stored: the packet format's own limit (2 GiB - 1).
    int64_t MaxAnswerBytes = 2147483647;
    // The whole exchange must move at least this many bytes per second, averaged over
    // LowSpeedSeconds (libcurl's low-speed limit); a server that falls silent or trickles is left.
    long LowSpeedBytesPerSecond = 1024;
    long LowSpeedSeconds = 60;
    // The whole exchange, connection to the last answer byte, takes at most this long.
    long TotalTimeoutMs = 30L * 60 * 1000;
};

// How a post failed, as the user is told it: the server was never heard from (no connection, no
// answer, silence), it answered with an error status, or something else went wrong (no usable
// address, a local file, the transfer was aborted).
enum class THTTPFailureKind { NoAnswer, ErrorStatus, Other };

// What one run of the worker delivered: the answer file, or why the post failed.
struct THTTPResult {
    // The file holding the answer body (ResponseFile), when the post completed.
    std::string ResponseFile;
    // The failure, framed as logged: "THTTPThread::Execute Ошибка оправки данных (...)".
    std::optional<std::string> Failure;
    // With a failure: its kind, and the status of an error answer (0 otherwise).
    THTTPFailureKind FailureKind = THTTPFailureKind::Other;
    long HttpStatus = 0;
};

// One online exchange: posts RequestFile as a multipart form (one file part named "file") to
// Url and stores the answer body in ResponseFile, on a thread of its own. It knows nothing of
// packets; it moves bytes.
//
// Life: construct (the thread does not run yet), optionally SetProxy, attach the completion
// handler, SendPacket. When Execute has returned, the completion reaches the thread that created
// the object (the user-interface thread) through QThread::finished, queued: attach with
// OnTerminate, or connect to finished with a context object living on that thread. Every such
// handler runs before the object deletes itself (deleteLater, queued after them) and reads
// Result.
//
// Result is set when Execute returns: the answer file or the failure, never both.
class THTTPThread : public QThread {
    Q_OBJECT
public:
    THTTPThread();
    ~THTTPThread() override;

    // The thread owns the parameters and frees them with itself.
    void SetProxy(std::unique_ptr<TProxyParameters> parameters);
    // Stores the three texts and starts the thread.
    void SendPacket(const std::string &requestFile, const std::string &responseFile,
                    const std::string &url);

    // Ends a running transfer soon (within libcurl's next progress call) on the error path with
    // the failure "Aborted". Safe from any thread; used when the program ends during an exchange.
    void Abort();
    std::atomic<bool> AbortRequested{false};

    // The thread body (run() calls it). Public so a test can run one exchange synchronously.
    void Execute();

    // Called on the creating thread after Execute has returned, with this object; the object is
    // deleted right after the call.
    std::function<void(THTTPThread *)> OnTerminate;

    std::unique_ptr<TProxyParameters> Proxy;
    std::string RequestFile;
    std::string ResponseFile;
    std::string Url;
    std::optional<THTTPResult> Result;

    // Set before SendPacket (tests shorten them).
    TTransferLimits Limits;
    // Connect time-out of the HTTP client.
    static constexpr int ConnectTimeoutMs = 30000;

protected:
    void run() override;
};
