#include "transport/THTTPThread.h"

#include "LoopbackPeer.h"
#include "support/AppDirFixture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace {

std::string AllByteValues() {
    std::string bytes;
    for (int round = 0; round < 40; ++round)
        for (int b = 0; b < 256; ++b)
            bytes += char(b);
    return bytes;
}

// What one run of the worker delivered to the main thread.
struct Outcome {
    int Terminations = 0;
    bool OnMainThread = false;
    bool Deleted = false;
    std::optional<THTTPResult> Result;

    bool Succeeded() const { return Result && !Result->Failure; }
    std::string FailureText() const {
        return Result && Result->Failure ? *Result->Failure : std::string();
    }
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : Name(name) {
        if (const char *old = std::getenv(name))
            Old = old, HadOld = true;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (HadOld)
            setenv(Name.c_str(), Old.c_str(), 1);
        else
            unsetenv(Name.c_str());
    }

private:
    std::string Name, Old;
    bool HadOld = false;
};

class HTTPThreadTest : public AppDirTest {
protected:
    void SetUp() override {
        AppDirTest::SetUp();
        Request = Path("1765540800.out");
        Response = Path("1765540801.in");
        WriteBytes(Request, AllByteValues());
    }

    // Runs one exchange the way the sync manager does and waits, bounded, for its end.
    Outcome Run(const std::string &url, std::unique_ptr<TProxyParameters> proxy = nullptr,
                TTransferLimits limits = {}) {
        Outcome outcome;
        auto *thread = new THTTPThread;
        if (proxy)
            thread->SetProxy(std::move(proxy));
        thread->Limits = limits;
        QEventLoop loop;
        QObject::connect(thread, &QObject::destroyed, &loop, [&] {
            outcome.Deleted = true;
            loop.quit();
        });
        thread->OnTerminate = [&](THTTPThread *done) {
            ++outcome.Terminations;
            outcome.OnMainThread =
                QThread::currentThread() == QCoreApplication::instance()->thread();
            outcome.Result = done->Result;
        };
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        thread->SendPacket(Request, Response, url);
        loop.exec();
        if (!outcome.Deleted) {
            ADD_FAILURE() << "the exchange did not end within a minute";
            thread->wait();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_EQ(outcome.Terminations, 1);
        EXPECT_TRUE(outcome.OnMainThread);
        EXPECT_TRUE(outcome.Result.has_value()) << "one result";
        return outcome;
    }

    std::string Log() { return ReadBytes(Path("log.txt")); }

    std::string Frame() const { return Cp("THTTPThread::Execute Ошибка оправки данных ("); }

    // The failure text must be the framed message and be in the log.
    void ExpectFailure(const Outcome &outcome, const std::string &inner) {
        ASSERT_TRUE(outcome.Result && outcome.Result->Failure);
        EXPECT_EQ(outcome.Result->ResponseFile, "");
        const std::string &message = *outcome.Result->Failure;
        EXPECT_EQ(message.rfind(Frame(), 0), 0u) << message;
        EXPECT_EQ(message.back(), ')') << message;
        EXPECT_GT(message.size(), Frame().size() + 1) << "the failure names its cause";
        if (!inner.empty()) {
            EXPECT_NE(message.find(inner), std::string::npos) << message;
        }
        EXPECT_NE(Log().find(message), std::string::npos) << Log();
    }

    std::string Request;
    std::string Response;
};

TEST_F(HTTPThreadTest, PostsTheFileAsOnePartAndStoresTheAnswerByteForByte) {
    std::mutex mutex;
    httplib::MultipartFormDataItems parts;
    std::string contentType;
    const std::string answer = AllByteValues() + std::string(5000, '\0') + "\r\n\r\nend";
    LoopbackPeer peer;
    peer.Server->Post("/sync", [&](const httplib::Request &request, httplib::Response &reply) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto &[name, part] : request.files)
            parts.push_back(part);
        contentType = request.get_header_value("Content-Type");
        reply.set_content(answer, "text/html; charset=utf-8");
    });
    peer.Start();

    auto *probe = new THTTPThread; // the documented way to listen without OnTerminate
    bool finishedSeenAlive = false;
    std::string probeFailure = "the handler did not run";
    QObject::connect(probe, &QThread::finished, probe, [&] {
        finishedSeenAlive = probe->Result && !probe->Result->Failure;
        probeFailure = probe->Result && probe->Result->Failure ? *probe->Result->Failure : "";
    });
    QEventLoop loop;
    QObject::connect(probe, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    probe->SendPacket(Request, Path("probe.in"), peer.Url("/sync"));
    loop.exec();
    EXPECT_TRUE(finishedSeenAlive) << probeFailure;
    parts.clear();

    const Outcome outcome = Run(peer.Url("/sync"));
    ASSERT_TRUE(outcome.Succeeded()) << outcome.FailureText();
    EXPECT_EQ(outcome.Result->ResponseFile, Response);
    EXPECT_TRUE(ReadBytes(Response) == answer);

    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(contentType.rfind("multipart/form-data; boundary=", 0), 0u) << contentType;
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].name, "file");
    EXPECT_EQ(parts[0].filename, "1765540800.out");
    EXPECT_EQ(parts[0].content_type, "application/octet-stream");
    EXPECT_TRUE(parts[0].content == AllByteValues());
}

TEST_F(HTTPThreadTest, CyrillicPathsAreFoundOnDiskAndTheNameTravelsInCodePage1251) {
    std::mutex mutex;
    std::string filename, content;
    LoopbackPeer peer;
    peer.Server->Post("/sync", [&](const httplib::Request &request, httplib::Response &reply) {
        std::lock_guard<std::mutex> lock(mutex);
        filename = request.get_file_value("file").filename;
        content = request.get_file_value("file").content;
        reply.set_content("ok", "application/octet-stream");
    });
    peer.Start();
    Request = Path(Cp("пакет.out"));
    Response = Path(Cp("ответ.in"));
    WriteBytes(Request, "packet bytes");
    const Outcome outcome = Run(peer.Url("/sync"));
    ASSERT_TRUE(outcome.Succeeded()) << outcome.FailureText();
    EXPECT_EQ(ReadBytes(Response), "ok");
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(filename, Cp("пакет.out"));
    EXPECT_EQ(content, "packet bytes");
}

TEST_F(HTTPThreadTest, FailedPostsEndOnTheErrorPathWithTheirCause) {
    std::atomic<int> redirected{0};
    LoopbackPeer peer;
    peer.Server->Post("/500", [](const httplib::Request &, httplib::Response &reply) {
        reply.status = 500;
        reply.set_content("Protocol-Version=1.0\n", "text/plain");
    });
    peer.Server->Post("/moved", [&](const httplib::Request &, httplib::Response &reply) {
        reply.set_redirect(peer.Url("/target"), 302);
    });
    peer.Server->Post("/target", [&](const httplib::Request &, httplib::Response &reply) {
        ++redirected;
        reply.set_content("packet", "application/octet-stream");
    });
    peer.Start();

    // The kind decides what the user is told: the server is silent, or it answered an error.
    using Kind = THTTPFailureKind;
    struct Case {
        const char *name;
        std::string url;
        std::string inner;
        Kind kind;
        long status;
    };
    const std::vector<Case> cases = {
        {"not found", peer.Url("/nothing"), "(HTTP/1.1 404 Not Found)", Kind::ErrorStatus, 404},
        {"server error", peer.Url("/500"), "(HTTP/1.1 500 Internal Server Error)",
         Kind::ErrorStatus, 500},
        {"redirect", peer.Url("/moved"), "(HTTP/1.1 302 Found)", Kind::ErrorStatus, 302},
        {"refused", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/sync", "127.0.0.1",
         Kind::NoAnswer, 0},
        {"no scheme", "0", "\"0\"", Kind::Other, 0},
        {"TLS to a plain server", peer.Url("/sync", "https"), "", Kind::Other, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Run(c.url);
        ExpectFailure(outcome, c.inner);
        ASSERT_TRUE(outcome.Result);
        EXPECT_EQ(outcome.Result->FailureKind, c.kind);
        EXPECT_EQ(outcome.Result->HttpStatus, c.status);
        // The answer file is there and holds nothing of an error answer.
        EXPECT_EQ(ReadBytes(Response), "");
    }
    EXPECT_EQ(redirected, 0);
}

// A server cannot keep the exchange for as long as it likes, nor fill the disk: silent, trickling,
// slow without end, or sending more than an answer may hold, it is left on the error path, and the
// answer file never holds more than the limit.
TEST_F(HTTPThreadTest, AServerIsLeftWhenItIsTooSlowTooLongOrSendsTooMuch) {
    constexpr int64_t kLimit = 256 * 1024;
    const std::string block(4096, 'x');
    std::atomic<bool> stop{false};
    const auto send = [&](int pauseMs, std::size_t bytes) {
        return [&, pauseMs, bytes](size_t, httplib::DataSink &sink) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            return !stop && sink.write(block.data(), bytes);
        };
    };
    struct Case {
        const char *Name;
        std::function<void(httplib::Response &)> Answer; // none: a peer that never answers
        TTransferLimits Limits;
        const char *Inner;
        THTTPFailureKind Kind = THTTPFailureKind::NoAnswer;
    };
    // libcurl averages the speed over a few seconds, the request's upload included: a higher rate
    // than the program's lets the slow cases end within a second or two.
    const TTransferLimits quick{
        .MaxAnswerBytes = kLimit, .LowSpeedBytesPerSecond = 32 * 1024, .LowSpeedSeconds = 1};
    const Case cases[] = {
        {"silent", nullptr, quick, "too slow"},
        {"one byte at a time",
         [&](httplib::Response &reply) {
             reply.set_chunked_content_provider("application/octet-stream", send(200, 1));
         },
         quick, "too slow"},
        {"endless body",
         [&](httplib::Response &reply) {
             reply.set_chunked_content_provider("application/octet-stream", send(0, 4096));
         },
         quick, "Answer larger than 262144 bytes", THTTPFailureKind::Other},
        {"announced too long",
         [&](httplib::Response &reply) {
             reply.set_content_provider(kLimit + 1, "application/octet-stream",
                                        [&](size_t, size_t, httplib::DataSink &sink) {
                                            return !stop && sink.write(block.data(), 1);
                                        });
         },
         quick, "Answer larger than 262144 bytes", THTTPFailureKind::Other},
        {"fast enough but without end",
         [&](httplib::Response &reply) {
             reply.set_chunked_content_provider("application/octet-stream", send(50, 4096));
         },
         TTransferLimits{.LowSpeedSeconds = 1, .TotalTimeoutMs = 1500}, "timed out"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        stop = false;
        std::optional<SilentPeer> silent;
        LoopbackPeer peer;
        std::string url;
        if (c.Answer) {
            peer.Server->Post("/sync", [&](const httplib::Request &, httplib::Response &reply) {
                c.Answer(reply);
            });
            peer.Start();
            url = peer.Url("/sync");
        } else {
            silent.emplace();
            url = "http://127.0.0.1:" + std::to_string(silent->Port) + "/sync";
        }
        const Outcome outcome = Run(url, nullptr, c.Limits);
        stop = true;
        ExpectFailure(outcome, c.Inner);
        EXPECT_EQ(outcome.Result->FailureKind, c.Kind);
        EXPECT_LE(static_cast<int64_t>(ReadBytes(Response).size()), kLimit);
    }
}

TEST_F(HTTPThreadTest, AResponseFileThatCannotBeCreatedEndsWithOneErrorAndNoPost) {
    std::atomic<int> posts{0};
    LoopbackPeer peer;
    peer.Server->Post("/sync", [&](const httplib::Request &, httplib::Response &reply) {
        ++posts;
        reply.set_content("x", "text/plain");
    });
    peer.Start();
    Response = Path("no/such/folder/answer.in");
    const Outcome outcome = Run(peer.Url("/sync"));
    ExpectFailure(outcome, "no/such/folder/answer.in");
    EXPECT_EQ(posts, 0);
}

TEST_F(HTTPThreadTest, AMissingRequestFileIsAFailedPost) {
    LoopbackPeer peer;
    peer.Server->Post("/sync", [](const httplib::Request &, httplib::Response &reply) {
        reply.set_content("x", "text/plain");
    });
    peer.Start();
    QFile::remove(FromCp1251(Request));
    const Outcome outcome = Run(peer.Url("/sync"));
    ExpectFailure(outcome, "1765540800.out");
    EXPECT_EQ(ReadBytes(Response), "");
}

TEST_F(HTTPThreadTest, ProxyGetsTheAbsoluteRequestAndCredentialsOnlyWithUseAuth) {
    std::mutex mutex;
    std::string target;
    std::string authorization;
    bool hadAuthorization = false;
    LoopbackPeer proxy;
    proxy.Server->Post(".*", [&](const httplib::Request &request, httplib::Response &reply) {
        std::lock_guard<std::mutex> lock(mutex);
        target = request.target;
        hadAuthorization = request.has_header("Proxy-Authorization");
        authorization = request.get_header_value("Proxy-Authorization");
        reply.set_content("via proxy", "application/octet-stream");
    });
    proxy.Start();
    // The environment has no say, neither to add a proxy nor to bypass the configured one.
    ScopedEnv noProxy("NO_PROXY", "127.0.0.1,localhost");
    ScopedEnv noProxyLower("no_proxy", "*");

    const std::string origin = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/sync";
    for (const bool useAuth : {true, false}) {
        SCOPED_TRACE(useAuth ? "UseAuth" : "no UseAuth");
        auto parameters = std::make_unique<TProxyParameters>();
        parameters->Host = "127.0.0.1";
        parameters->Port = proxy.Port;
        parameters->UseAuth = useAuth;
        parameters->User = "nurse";
        parameters->Password = "se:cret";
        const Outcome outcome = Run(origin, std::move(parameters));
        ASSERT_TRUE(outcome.Succeeded()) << outcome.FailureText();
        EXPECT_EQ(ReadBytes(Response), "via proxy");
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(target, origin);
        EXPECT_EQ(hadAuthorization, useAuth);
        if (useAuth) { // base64 of "nurse:se:cret"
            EXPECT_EQ(authorization, "Basic bnVyc2U6c2U6Y3JldA==");
        }
    }
}

TEST_F(HTTPThreadTest, AProxyPortOutsideTheTcpRangeIsAFailedPost) {
    for (const int port : {0, -1, 65536}) {
        SCOPED_TRACE(port);
        auto parameters = std::make_unique<TProxyParameters>();
        parameters->Host = "127.0.0.1";
        parameters->Port = port;
        const Outcome outcome = Run("http://127.0.0.1:1/sync", std::move(parameters));
        ExpectFailure(outcome, "(Invalid proxy port " + std::to_string(port) + ")");
    }
}

TEST_F(HTTPThreadTest, ProxyVariablesOfTheEnvironmentDoNotDivertADirectPost) {
    LoopbackPeer peer;
    peer.Server->Post("/sync", [](const httplib::Request &, httplib::Response &reply) {
        reply.set_content("direct", "application/octet-stream");
    });
    peer.Start();
    const std::string dead = "http://127.0.0.1:" + std::to_string(ClosedPort());
    ScopedEnv a("http_proxy", dead.c_str());
    ScopedEnv b("HTTPS_PROXY", dead.c_str());
    ScopedEnv c("https_proxy", dead.c_str());
    ScopedEnv d("ALL_PROXY", dead.c_str());
    ScopedEnv e("all_proxy", dead.c_str());
    const Outcome outcome = Run(peer.Url("/sync"));
    ASSERT_TRUE(outcome.Succeeded()) << outcome.FailureText();
    EXPECT_EQ(ReadBytes(Response), "direct");
}

// A certificate for 127.0.0.1 that no authority signed.
struct SelfSigned {
    SelfSigned() {
        Key = EVP_RSA_gen(2048);
        Cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(Cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(Cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(Cert), 3600);
        X509_set_pubkey(Cert, Key);
        X509_NAME *name = X509_get_subject_name(Cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char *>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(Cert, name);
        X509_sign(Cert, Key, EVP_sha256());
    }
    ~SelfSigned() {
        X509_free(Cert);
        EVP_PKEY_free(Key);
    }
    EVP_PKEY *Key = nullptr;
    X509 *Cert = nullptr;
};

TEST_F(HTTPThreadTest, HttpsCertificatesAreVerified) {
    SelfSigned certificate;
    std::atomic<int> posts{0};
    LoopbackPeer peer(std::make_unique<httplib::SSLServer>(certificate.Cert, certificate.Key));
    ASSERT_TRUE(peer.Server->is_valid());
    peer.Server->Post("/sync", [&](const httplib::Request &, httplib::Response &reply) {
        ++posts;
        reply.set_content("x", "text/plain");
    });
    peer.Start();
    const Outcome outcome = Run(peer.Url("/sync", "https"));
    ExpectFailure(outcome, "SSL certificate problem");
    EXPECT_EQ(posts, 0);
}

} // namespace
