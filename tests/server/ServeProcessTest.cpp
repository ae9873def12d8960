// velmora-server serve as a process: how it stops, and what a large package costs it.

#include "LocalServer.h"
#include "ServerFixture.h"

#include "server/CommandLine.h"

#include "support/PackageKit.h"

#include "common/Cp1251.h"
#include "packet/SyncProtocol.h"
#include "packet/TSyncAnswer.h"
#include "packet/TSyncRequest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QThread>
#include <QUrl>

#include <httplib.h>
#include <zip.h>

#include <random>
#include <signal.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

using namespace velmora::server;
using namespace servertest;
namespace sp = SyncProtocol;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

QByteArray ReadWhole(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ServeProcessTest : public BackendTest {
protected:
    QStringList Options() const {
        return {QStringLiteral("--data"), dir_.path(), QStringLiteral("--database"),
                config_.database};
    }

    // The first package an answer delivers, extracted.
    QByteArray Delivered(TSyncAnswer &answer) {
        for (const pugi::xml_node section : answer.ModuleSections()) {
            if (std::string(section.attribute(sp::TypeAttribute).value()) !=
                sp::ApplicationUpdateModule)
                continue;
            const pugi::xml_node file = section.child(sp::FileElement);
            if (!file)
                return {};
            const QString copy = dir_.filePath("delivered.zip");
            answer.SaveFile(TSyncData::FileId(file), ToCp1251(copy));
            return ReadWhole(copy);
        }
        return {};
    }
};

TEST_P(ServeProcessTest, SigtermFinishesTheRunningExchangeThenStops) {
    // An answer of some megabytes, still being streamed when the server is asked to stop.
    std::string payload(8 << 20, '\0');
    std::mt19937 random(3);
    for (char &c : payload)
        c = char(random());
    const QString package = dir_.filePath("p.zip");
    packagekit::WriteZip(package.toStdString(),
                         {{"mess.dat", packagekit::MessDat("1", "1.0", "1.1")},
                          {"todo.bat", "exit 0\n"},
                          {"payload.bin", payload}});
    Context().Packages().Publish(package);

    ServerProcess server(Options());
    ASSERT_TRUE(server.Started()) << server.Output().toStdString();
    const int port = QUrl(server.SyncUrl()).port();

    const QByteArray boundary = "----velmora-test-boundary";
    const QByteArray body = "--" + boundary +
                            "\r\nContent-Disposition: form-data; name=\"file\"; "
                            "filename=\"1700000900.out\"\r\nContent-Type: "
                            "application/octet-stream\r\n\r\n" +
                            RequestPacket("1700000900") + "\r\n--" + boundary + "--\r\n";
    const QByteArray head = "POST /sync HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                            "Content-Type: multipart/form-data; boundary=" +
                            boundary + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                            "\r\n\r\n";
    const int socket = ConnectLoopback(port);
    ASSERT_GE(socket, 0);
    // Half the request, then the signal: the exchange is running when it arrives.
    ASSERT_TRUE(SendAll(socket, head + body.left(body.size() / 2)));
    QThread::msleep(300);
    ASSERT_EQ(::kill(pid_t(server.Pid()), SIGTERM), 0);
    QThread::msleep(500);
    // No new exchange is taken any more...
    const int late = ConnectLoopback(port);
    EXPECT_LT(late, 0);
    if (late >= 0)
        ::close(late);
    // ...but the running one is finished and answered.
    ASSERT_TRUE(SendAll(socket, body.mid(body.size() / 2)));
    // Read slowly at first, so that the server is still sending when it has stopped listening.
    QByteArray response;
    char buffer[65536];
    for (ssize_t n; (n = ::recv(socket, buffer, sizeof buffer, 0)) > 0;) {
        response.append(buffer, n);
        if (response.size() < (1 << 20))
            QThread::msleep(20);
    }
    ::close(socket);
    const qsizetype split = response.indexOf("\r\n\r\n");
    ASSERT_GT(split, 0) << response.left(200).toStdString();
    EXPECT_TRUE(response.startsWith("HTTP/1.1 200")) << response.left(200).toStdString();
    const std::unique_ptr<TSyncAnswer> answer = ReadAnswer(response.mid(split + 4));
    EXPECT_TRUE(answer->ActionSucceeded());
    EXPECT_EQ(answer->GetSessionTimeStamp(), "1700000900");
    EXPECT_EQ(Delivered(*answer), ReadWhole(package));

    EXPECT_EQ(server.Terminate(), 0) << server.Output().toStdString();
    EXPECT_TRUE(
        server.Output().contains(QStringLiteral("SIGTERM: finishing the running exchanges")));
    EXPECT_EQ(Context().Staff().Installation(1)->sessionCount, 1);
}

// A package of 100 MiB goes out of the files folder through the answer to the client without the
// server holding it: its resident memory stays under 64 MiB.
TEST_P(ServeProcessTest, AHundredMebibytePackageIsServedInLittleMemory) {
    const QString payload = dir_.filePath("payload.bin");
    {
        QFile file(payload);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        std::mt19937_64 random(7);
        std::vector<uint64_t> chunk(1 << 17);
        for (int i = 0; i < 100; ++i) {
            for (uint64_t &word : chunk)
                word = random();
            file.write(reinterpret_cast<const char *>(chunk.data()), qint64(chunk.size() * 8));
        }
    }
    const QString package = dir_.filePath("big.zip");
    {
        int error = 0;
        zip_t *zip = zip_open(package.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(zip, nullptr);
        const std::string control =
            "<update><UpdateTime>1</UpdateTime><UpdateFromVer>1.0</UpdateFromVer>"
            "<UpdateToVer>2.0</UpdateToVer></update>";
        const std::string script = "exit 0\n";
        zip_file_add(zip, "mess.dat", zip_source_buffer(zip, control.data(), control.size(), 0), 0);
        zip_file_add(zip, "todo.bat", zip_source_buffer(zip, script.data(), script.size(), 0), 0);
        const zip_int64_t index = zip_file_add(
            zip, "payload.bin", zip_source_file(zip, payload.toUtf8().constData(), 0, -1), 0);
        ASSERT_GE(index, 0);
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
        ASSERT_EQ(zip_close(zip), 0);
    }
    QFile::remove(payload);
    std::ostringstream out, err;
    ASSERT_EQ(RunCommandLine(QStringList{QStringLiteral("velmora-server")} + Options() +
                                 QStringList{QStringLiteral("publish"), package},
                             out, err),
              0)
        << err.str();

    ServerProcess server(Options());
    ASSERT_TRUE(server.Started()) << server.Output().toStdString();
    httplib::Client client("127.0.0.1", QUrl(server.SyncUrl()).port());
    client.set_read_timeout(120);
    const QByteArray request = RequestPacket("1700000900");
    const httplib::Result result = client.Post(
        "/sync", httplib::MultipartFormDataItems{{sp::FormField, request.toStdString(),
                                                  "1700000900.out", "application/octet-stream"}});
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    ASSERT_EQ(result->status, 200);
    EXPECT_GT(result->body.size(), std::size_t(100) << 20);
    const long peak = server.PeakRssKiB();
    EXPECT_EQ(server.Terminate(), 0);

    const std::unique_ptr<TSyncAnswer> answer = ReadAnswer(QByteArray::fromStdString(result->body));
    ASSERT_TRUE(answer->ActionSucceeded());
    const QByteArray delivered = Delivered(*answer);
    EXPECT_EQ(QCryptographicHash::hash(delivered, QCryptographicHash::Sha256),
              QCryptographicHash::hash(ReadWhole(package), QCryptographicHash::Sha256));
    QFile original(package);

    ASSERT_GT(peak, 0);
    // AddressSanitizer keeps freed memory in quarantine and maps its shadow: the server's own
    // resident size means nothing in such a build.
    if (!kSanitized) {
        EXPECT_LT(peak, 64 * 1024) << "peak resident memory " << peak << " KiB";
    }
    std::cout << "[ figures  ] server peak RSS while serving a " << (original.size() >> 20)
              << " MiB package: " << peak / 1024 << " MiB\n";
}

INSTANTIATE_TEST_SUITE_P(Backends, ServeProcessTest, ::testing::Values(Backend::Sqlite),
                         BackendName);

} // namespace
