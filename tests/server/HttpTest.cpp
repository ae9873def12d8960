// The exchange over HTTP: POST /sync with one multipart part "file", the answer packet as the
// body; the server in the test program.

#include "LocalServer.h"
#include "ServerFixture.h"

#include "common/Cp1251.h"
#include "packet/SyncProtocol.h"
#include "packet/TSyncAnswer.h"
#include "packet/TSyncRequest.h"

#include <QDir>
#include <QFile>

#include <httplib.h>

using namespace velmora::server;
using namespace servertest;
namespace sp = SyncProtocol;

namespace {

class HttpTest : public BackendTest {
protected:
    httplib::Result Post(LocalServer &server, const QByteArray &packet) {
        httplib::Client client("127.0.0.1", server.Port());
        client.set_read_timeout(30);
        return client.Post("/sync", httplib::MultipartFormDataItems{
                                        {"comment", "not the packet", "", ""},
                                        {sp::FormField, packet.toStdString(), "1700000500.out",
                                         "application/octet-stream"}});
    }

    QStringList TempFiles(LocalServer &server) {
        return QDir(server.Context().Files().TempFolder()).entryList(QDir::Files);
    }
};

TEST_P(HttpTest, APostedRequestIsAnsweredWithAnAnswerPacket) {
    LocalServer server(config_);
    const httplib::Result result = Post(server, RequestPacket("1700000500"));
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);
    const std::unique_ptr<TSyncAnswer> answer = ReadAnswer(QByteArray::fromStdString(result->body));
    EXPECT_TRUE(answer->ActionSucceeded()) << answer->GetErrorMessage();
    EXPECT_EQ(answer->GetSessionTimeStamp(), "1700000500");
    EXPECT_EQ(answer->GetUserId(), "1");
    EXPECT_TRUE(TempFiles(server).isEmpty()) << TempFiles(server).join(u' ').toStdString();

    const std::optional<InstallationDetails> details = server.Context().Staff().Installation(1);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->sessions.at(0).clientAddress, "127.0.0.1");
    EXPECT_EQ(details->sessions.at(0).channel, "online");
}

TEST_P(HttpTest, WhatIsNoRequestIsRefusedAndAnOversizedOneIsReadNoFurtherThanItMust) {
    config_.maxRequestBytes = 64 * 1024;
    LocalServer server(config_);
    httplib::Client client("127.0.0.1", server.Port());

    // Larger than the limit: read to its end and dropped, so the client gets the refusal.
    httplib::Result result =
        Post(server, RequestPacket("1700000500", "1.0", std::string(100 * 1024, 'x')));
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 200);
    EXPECT_FALSE(ReadAnswer(QByteArray::fromStdString(result->body))->ActionSucceeded());
    EXPECT_NE(FromCp1251(ReadAnswer(QByteArray::fromStdString(result->body))->GetErrorMessage())
                  .indexOf(QStringLiteral("Запрос слишком велик")),
              -1);

    // A body that is no multipart form, and a form without the part "file".
    result =
        client.Post("/sync", RequestPacket("1700000500").toStdString(), "application/octet-stream");
    ASSERT_TRUE(result);
    EXPECT_FALSE(ReadAnswer(QByteArray::fromStdString(result->body))->ActionSucceeded());
    result = client.Post("/sync", httplib::MultipartFormDataItems{{"other", "x", "a.out", ""}});
    ASSERT_TRUE(result);
    EXPECT_FALSE(ReadAnswer(QByteArray::fromStdString(result->body))->ActionSucceeded());

    // Far beyond the limit: not read at all.
    result = client.Post("/sync", std::string(300 * 1024, 'y'), "application/octet-stream");
    EXPECT_TRUE(!result || result->status == 413);

    EXPECT_EQ(client.Get("/sync")->status, 405);
    EXPECT_EQ(client.Get("/nothing")->status, 404);
    EXPECT_TRUE(TempFiles(server).isEmpty()) << TempFiles(server).join(u' ').toStdString();
    EXPECT_FALSE(server.Context().Staff().Installation(1));
}

INSTANTIATE_TEST_SUITE_P(Backends, HttpTest, ::testing::Values(Backend::Sqlite), BackendName);

} // namespace
