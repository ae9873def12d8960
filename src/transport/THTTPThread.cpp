#include "transport/THTTPThread.h"

#include "common/Cp1251.h"
#include "common/Exceptions.h"
#include "common/LogUtils.h"
#include "common/TFileStream.h"
#include "packet/SyncProtocol.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <curl/curl.h>

#include <mutex>

#ifndef _WIN32
#include <csignal>
#include <pthread.h>
#endif

namespace {

// What the libcurl callbacks of one exchange share.
struct Exchange {
    CURL *Curl = nullptr;
    TFileStream *Response = nullptr;
    std::string StatusLine; // the last status line received ("HTTP/1.1 404 Not Found")
    bool WriteFailed = false;
    bool RefusedBody = false;
    // The answer bytes stored so far, and how many may be.
    int64_t Received = 0;
    int64_t MaxAnswerBytes = 0;
    bool TooLarge = false;
    // Set from the user-interface thread when the program ends during the exchange.
    const std::atomic<bool> *AbortRequested = nullptr;
    bool Aborted = false;
};

bool IsSuccess(long status) {
    return status >= 200 && status <= 299;
}

size_t OnHeader(char *data, size_t size, size_t count, void *user) {
    auto *exchange = static_cast<Exchange *>(user);
    const size_t length = size * count;
    std::string line(data, length);
    if (line.rfind("HTTP/", 0) == 0) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        exchange->StatusLine = line;
    }
    return length;
}

// The answer body goes to the response file byte for byte as it arrives. The body of an error
// answer is not an answer packet: the transfer stops at its first byte and the status becomes
// the failure text.
size_t OnBody(char *data, size_t size, size_t count, void *user) {
    auto *exchange = static_cast<Exchange *>(user);
    const size_t length = size * count;
    long status = 0;
    curl_easy_getinfo(exchange->Curl, CURLINFO_RESPONSE_CODE, &status);
    if (!IsSuccess(status)) {
        exchange->RefusedBody = true;
        return 0;
    }
    // libcurl stops an answer that announces its length beforehand; one that does not (chunked,
    // or until the connection closes) is counted here.
    if (static_cast<int64_t>(length) > exchange->MaxAnswerBytes - exchange->Received) {
        exchange->TooLarge = true;
        return 0;
    }
    exchange->Received += static_cast<int64_t>(length);
    if (exchange->Response->Write(data, static_cast<int64_t>(length)) !=
        static_cast<int64_t>(length)) {
        exchange->WriteFailed = true;
        return 0;
    }
    return length;
}

// The program's end may abort a transfer at any moment; libcurl asks here often enough.
int OnProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto *exchange = static_cast<Exchange *>(user);
    if (exchange->AbortRequested && exchange->AbortRequested->load()) {
        exchange->Aborted = true;
        return 1;
    }
    return 0;
}

std::string TooLargeText(int64_t limit) {
    return "Answer larger than " + std::to_string(limit) + " bytes";
}

bool HasHttpScheme(const std::string &url) {
    const QString text = FromCp1251(url);
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Why a post failed: the message, its kind and the status of an error answer.
struct PostFailure {
    std::string Message;
    THTTPFailureKind Kind = THTTPFailureKind::Other;
    long Status = 0;
};

// The errors that mean the server could not be reached or did not answer.
bool IsNoAnswer(CURLcode result) {
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return true;
    default:
        return false;
    }
}

// The post itself; why it failed, or nothing when the answer is stored.
std::optional<PostFailure> Post(const std::string &url, const std::string &requestFile,
                                const TProxyParameters *proxy, TFileStream &response,
                                const TTransferLimits &limits,
                                const std::atomic<bool> &abortRequested) {
    // libcurl would guess "http://" for an address without a scheme, and the default "SyncURL"
    // is "0"; only an explicit http or https address is posted to.
    if (!HasHttpScheme(url))
        return PostFailure{std::string(curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL)) + ": \"" +
                           url + "\""};

    CURL *curl = curl_easy_init();
    if (!curl)
        return PostFailure{curl_easy_strerror(CURLE_FAILED_INIT)};
    Exchange exchange;
    exchange.Curl = curl;
    exchange.Response = &response;
    exchange.MaxAnswerBytes = limits.MaxAnswerBytes;
    exchange.AbortRequested = &abortRequested;
    char errorText[CURL_ERROR_SIZE] = {};

    // The part's content type comes from the MIME table by the file's extension.
    const QString mimeType =
        QMimeDatabase()
            .mimeTypeForFile(FromCp1251(requestFile), QMimeDatabase::MatchExtension)
            .name();
    curl_mime *form = curl_mime_init(curl);
    curl_mimepart *part = curl_mime_addpart(form);
    curl_mime_name(part, SyncProtocol::FormField);
    // Streamed from disk while sending. The program's paths are code page 1251 texts; the file
    // system wants them in its own encoding, while the name on the wire stays code page 1251 like
    // every other text the program sends.
    const QString localPath = FromCp1251(requestFile);
    const CURLcode fileResult = curl_mime_filedata(part, QFile::encodeName(localPath).constData());
    curl_mime_filename(part, ToCp1251(QFileInfo(localPath).fileName()).c_str());
    curl_mime_type(part, mimeType.isEmpty() ? "application/octet-stream"
                                            : mimeType.toLatin1().constData());

    // No "Expect: 100-continue": the reference client never sent it, and a server that
    // ignores it would cost a second's wait on every post.
    curl_slist *headers = curl_slist_append(nullptr, "Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Packets run to megabytes; larger reads from disk mean fewer trips through the callbacks.
    curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(THTTPThread::ConnectTimeoutMs));
    // A server that accepts the connection and then falls silent, or sends a byte a second,
    // would otherwise hold the exchange (and every exchange after it) as long as it likes.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.LowSpeedBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.LowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.TotalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.MaxAnswerBytes));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // The program reads no environment variables: the proxy is the settings' or none, and
    // http_proxy, https_proxy, ALL_PROXY and NO_PROXY have no say. Certificates and host names
    // of https addresses are verified (libcurl's defaults, left as they are).
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    if (proxy) {
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy->Host.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, long(proxy->Port));
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        if (proxy->UseAuth) {
            curl_easy_setopt(curl, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxy->User.c_str());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxy->Password.c_str());
        }
    } else {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }

    // libcurl would take port 0 for "its default" (1080) and quietly go elsewhere than the user
    // set; the proxy dialog starts at 0, so that is the likely slip. An empty host means no proxy.
    const bool badProxyPort =
        proxy && !proxy->Host.empty() && (proxy->Port < 1 || proxy->Port > 65535);

    std::optional<PostFailure> failure;
    if (fileResult != CURLE_OK) {
        failure = PostFailure{"Cannot open file \"" + requestFile + "\""};
    } else if (badProxyPort) {
        failure = PostFailure{"Invalid proxy port " + std::to_string(proxy->Port)};
    } else {
        const CURLcode result = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status != 0 && !IsSuccess(status)) {
            // As the reference client: the status line is the message ("HTTP/1.1 404 Not
            // Found"); redirects are not followed and count as failures too.
            failure =
                PostFailure{exchange.StatusLine.empty() ? "HTTP status " + std::to_string(status)
                                                        : exchange.StatusLine,
                            THTTPFailureKind::ErrorStatus, status};
        } else if (exchange.Aborted) {
            failure = PostFailure{"Aborted"};
        } else if (exchange.TooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            failure = PostFailure{TooLargeText(limits.MaxAnswerBytes)};
        } else if (exchange.WriteFailed) {
            failure = PostFailure{"Cannot write file \"" + response.FileName() + "\""};
        } else if (result != CURLE_OK) {
            failure = PostFailure{errorText[0] ? errorText : curl_easy_strerror(result),
                                  IsNoAnswer(result) ? THTTPFailureKind::NoAnswer
                                                     : THTTPFailureKind::Other};
        } else if (status == 0) {
            failure = PostFailure{"No HTTP answer", THTTPFailureKind::NoAnswer};
        }
    }

    curl_easy_cleanup(curl);
    curl_mime_free(form);
    curl_slist_free_all(headers);
    return failure;
}

} // namespace

THTTPThread::THTTPThread() {
    // libcurl's global set-up is not to be raced by worker threads: do it once, here, on the
    // creating thread.
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    // Queued to the creating thread (this object lives there; finished is emitted by the worker).
    // The worker posts one call per connection, and this thread may already run the first while
    // the worker is still posting the others: waiting for the worker to be gone first means every
    // handler connected to finished is queued before the deletion that deleteLater queues, so
    // none of them is dropped with the object. The wait is short: the worker is past its body.
    connect(this, &QThread::finished, this, [this] {
        wait();
        if (OnTerminate)
            OnTerminate(this);
        deleteLater();
    });
}

THTTPThread::~THTTPThread() {
    wait();
}

void THTTPThread::SetProxy(std::unique_ptr<TProxyParameters> parameters) {
    Proxy = std::move(parameters);
}

void THTTPThread::Abort() {
    AbortRequested = true;
}

void THTTPThread::SendPacket(const std::string &requestFile, const std::string &responseFile,
                             const std::string &url) {
    RequestFile = requestFile;
    ResponseFile = responseFile;
    Url = url;
    start();
}

void THTTPThread::run() {
#ifndef _WIN32
    // A peer that closes the connection while TLS is writing would raise SIGPIPE, whose default
    // ends the process; on this thread the write just fails and the post takes the error path.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
#endif
    Execute();
}

void THTTPThread::Execute() {
    std::optional<PostFailure> failure;
    try {
        // The response file exists after every run, empty when no answer was stored. When it
        // cannot be created, nothing is posted: the answer would have nowhere to go.
        TFileStream response(ResponseFile, fmCreate);
        failure = Post(Url, RequestFile, Proxy.get(), response, Limits, AbortRequested);
    } catch (const std::exception &error) {
        failure = PostFailure{error.what()};
    } catch (...) {
        failure = PostFailure{};
    }

    if (!failure) {
        Result = THTTPResult{ResponseFile, std::nullopt};
        return;
    }
    if (failure->Message.empty())
        failure->Message = "Unknown error";
    const std::string text =
        Utf8ToCp1251("THTTPThread::Execute Ошибка оправки данных (") + failure->Message + ")";
    WriteLog(2, text);
    Result = THTTPResult{std::string(), text, failure->Kind, failure->Status};
}
