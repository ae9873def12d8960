// The web pages over HTTP, as a browser or a script meets them: the offline form's answers and
// refusals, the staff's login, sessions and CSRF tokens, downloads and the package upload.

#include "LocalServer.h"
#include "ServerFixture.h"

#include "server/StaffAccounts.h"

#include "common/Cp1251.h"

#include <QDir>
#include <QRegularExpression>

#include <httplib.h>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

using namespace velmora::server;
using namespace servertest;

namespace {

constexpr char kPassword[] = "a good password";

class WebPagesTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        config_.maxRequestBytes = 64 * 1024;
        server_ = std::make_unique<LocalServer>(config_);
        StaffAccounts(server_->Context().Db()).SetPassword(QStringLiteral("alice"), kPassword);
    }

    httplib::Client Client() {
        httplib::Client client("127.0.0.1", server_->Port());
        client.set_read_timeout(30);
        return client;
    }

    // Logs in as a script does (no browser, so no login page first); the session cookie.
    std::string LogIn(const httplib::Headers &extra = {}) {
        const httplib::Result result =
            Client().Post("/staff/login", extra, "user=alice&password=a+good+password",
                          "application/x-www-form-urlencoded");
        EXPECT_TRUE(result);
        EXPECT_EQ(result->status, 303);
        const std::string cookie = result->get_header_value("Set-Cookie");
        return cookie.substr(0, cookie.find(';'));
    }

    // The CSRF token the forms of a page carry.
    static std::string CsrfOf(const std::string &page) {
        static const QRegularExpression token(
            QStringLiteral("name=\"csrf\" value=\"([A-Za-z0-9_-]+)\""));
        return token.match(QString::fromStdString(page)).captured(1).toStdString();
    }

    httplib::Result Post(const std::string &path, const std::string &cookie,
                         const std::string &body) {
        return Client().Post(path.c_str(), {{"Cookie", cookie}}, body,
                             "application/x-www-form-urlencoded");
    }

    httplib::Result Upload(const char *path, const std::string &field, const QByteArray &bytes,
                           const std::string &fileName, const httplib::Headers &headers = {},
                           const std::string &csrf = std::string()) {
        httplib::MultipartFormDataItems items;
        if (!csrf.empty())
            items.push_back({"csrf", csrf, "", ""});
        items.push_back({field, bytes.toStdString(), fileName, "application/octet-stream"});
        return Client().Post(path, headers, items);
    }

    QStringList TempFiles() {
        return QDir(server_->Context().Files().TempFolder())
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<LocalServer> server_;
};

TEST_P(WebPagesTest, TheFormAnswersARequestWithTheAnswerPacketAsADownloadNamedAfterItsStamp) {
    const httplib::Result page = Client().Get("/form");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("name=\"viewport\""), std::string::npos);
    EXPECT_NE(page->body.find("«Принять файл»"), std::string::npos);
    EXPECT_EQ(page->body.find("<script"), std::string::npos);

    const httplib::Result answer = Upload("/form", "file", RequestPacket("1700000500"), "x.out");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/octet-stream");
    EXPECT_EQ(answer->get_header_value("Content-Disposition"),
              "attachment; filename=\"1700000500.in\"; filename*=UTF-8''1700000500.in");
    EXPECT_TRUE(ReadAnswer(QByteArray::fromStdString(answer->body))->ActionSucceeded());
    const std::optional<InstallationDetails> details = server_->Context().Staff().Installation(1);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->sessions.at(0).channel, QStringLiteral("form"));

    // A time stamp is the client's text: it names no folder and breaks no header. (The
    // library's client decodes percent-escapes in what it reads, so none are asked of it here.)
    const httplib::Result odd = Upload("/form", "file", RequestPacket("../..\\evil\"x"), "y.out");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->get_header_value("Content-Disposition"),
              "attachment; filename=\"evil_x.in\"; filename*=UTF-8''evil_x.in");
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(u' ').toStdString();
}

TEST_P(WebPagesTest, WhatTheFormCannotTakeGetsAPageThatSaysWhy) {
    struct Case {
        const char *what;
        QByteArray bytes;
        const char *field;
        int status;
        const char *says;
    };
    const Case cases[] = {
        {"no request packet", "just some text", "file", 400, "Это не исходящий файл программы"},
        {"no file at all", "x", "other", 400, "Файл не выбран"},
        {"over the limit", QByteArray(70 * 1024, 'x'), "file", 413, "Файл слишком велик"},
        // The exchange's own refusal, in its words.
        {"an installation never issued", RequestPacket("1700000501", "1.0", "", "99"), "file", 422,
         "Сервер не знает эту установку программы (номер 99)"},
    };
    for (const Case &c : cases) {
        const httplib::Result result = Upload("/form", c.field, c.bytes, "<b>a.out</b>");
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->status, c.status) << c.what;
        EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=utf-8");
        EXPECT_NE(result->body.find(c.says), std::string::npos) << c.what << "\n" << result->body;
        EXPECT_NE(result->body.find("Вернуться к форме"), std::string::npos) << c.what;
        EXPECT_EQ(result->body.find("<b>a.out"), std::string::npos) << c.what;
    }
    EXPECT_EQ(Count("installations"), 0);
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(u' ').toStdString();

    // Unknown addresses get a page in words too.
    const httplib::Result missing = Client().Get("/nothing/here");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_NE(missing->body.find("Страница не найдена"), std::string::npos);
}

// Sends a request's head by hand and, once the answer has begun, what the request's body would
// hold; reads until the server ends the connection (bounded in time).
QByteArray RawExchange(int port, const QByteArray &head, const QByteArray &later) {
    const int socket = ConnectLoopback(port);
    if (socket < 0)
        return {};
    timeval timeout{10, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    QByteArray response;
    char buffer[4096];
    if (SendAll(socket, head)) {
        ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
        if (n > 0) {
            response.append(buffer, n);
            SendAll(socket, later); // the server may have closed already
            while ((n = ::recv(socket, buffer, sizeof buffer, 0)) > 0)
                response.append(buffer, n);
        }
    }
    ::close(socket);
    return response;
}

TEST_P(WebPagesTest, ARequestAnsweredBeforeItsBodyIsReadEndsItsConnection) {
    // The body of each is a request of its own, sent once the answer has begun: were the
    // connection kept, it would be answered too.
    const QByteArray smuggled = "GET /form HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const struct {
        const char *what;
        QByteArray head;
        const char *status;
        const char *says;
    } cases[] = {
        // A browser says how large its body is: the upload is refused before any of it arrives.
        {"an upload over the limit",
         "POST /form HTTP/1.1\r\nHost: 127.0.0.1\r\n"
         "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: 10485760\r\n\r\n",
         "HTTP/1.1 413", "Файл слишком велик"},
        {"a staff post without a session",
         "POST /staff/packages/retire HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
             QByteArray::number(smuggled.size()) + "\r\n\r\n",
         "HTTP/1.1 303", ""},
        {"a body for no page",
         "PUT /form HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000000\r\n\r\n",
         "HTTP/1.1 405", "Запрос не выполнен"},
    };
    for (const auto &c : cases) {
        const QByteArray response = RawExchange(server_->Port(), c.head, smuggled);
        EXPECT_TRUE(response.startsWith(c.status)) << c.what << "\n"
                                                   << response.left(300).toStdString();
        EXPECT_EQ(response.count("HTTP/1.1 "), 1) << c.what << "\n" << response.toStdString();
        EXPECT_TRUE(response.contains("Connection: close")) << c.what;
        EXPECT_TRUE(response.contains(QString::fromUtf8(c.says).toUtf8())) << c.what;
    }
    EXPECT_TRUE(TempFiles().isEmpty());
}

TEST_P(WebPagesTest, WithoutASessionEveryStaffAddressLeadsToTheLoginPage) {
    httplib::Client client = Client();
    for (const char *path : {"/staff", "/staff/", "/staff/installations", "/staff/installation/1",
                             "/staff/report/1/log.txt", "/staff/packages", "/staff/anything"}) {
        const httplib::Result result = client.Get(path);
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 303) << path;
        const std::string to = result->get_header_value("Location");
        EXPECT_TRUE(to == "/staff/login" || (std::string(path) == "/staff" && to == "/staff/"))
            << path << " -> " << to;
    }
    for (const char *path : {"/staff/installation/1/reports", "/staff/packages",
                             "/staff/packages/retire", "/staff/logout", "/staff/other"}) {
        const httplib::Result result = Client().Post(path, "reports=on", "text/plain");
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 303) << path;
        EXPECT_EQ(result->get_header_value("Location"), "/staff/login") << path;
    }
    // A cookie that names no session is no session.
    const httplib::Result forged = client.Get(
        "/staff/", {{"Cookie", "velmora_staff=AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}});
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 303);
}

TEST_P(WebPagesTest, ALoginGivesAStrictHttpOnlyCookieAndTheLoginPageGuardsItsOwnForm) {
    httplib::Client client = Client();
    const httplib::Result wrong = client.Post("/staff/login", "user=alice&password=wrong",
                                              "application/x-www-form-urlencoded");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);
    EXPECT_NE(wrong->body.find("Неверное имя пользователя или пароль"), std::string::npos);
    EXPECT_EQ(wrong->get_header_value("Set-Cookie").find("velmora_staff"), std::string::npos);

    const httplib::Result right = client.Post("/staff/login", "user=alice&password=a+good+password",
                                              "application/x-www-form-urlencoded");
    ASSERT_TRUE(right);
    EXPECT_EQ(right->status, 303);
    EXPECT_EQ(right->get_header_value("Location"), "/staff/");
    const std::string cookie = right->get_header_value("Set-Cookie");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^velmora_staff=[A-Za-z0-9_-]{43}; Path=/staff; "
                                                  "HttpOnly; SameSite=Strict$"))
                    .match(QString::fromStdString(cookie))
                    .hasMatch())
        << cookie;
    const httplib::Result dashboard =
        client.Get("/staff/", {{"Cookie", cookie.substr(0, cookie.find(';'))}});
    ASSERT_TRUE(dashboard);
    EXPECT_EQ(dashboard->status, 200);
    EXPECT_EQ(dashboard->get_header_value("Cache-Control"), "no-store");

    // A browser posts the login form with the token of the page it got, never from another
    // site's page.
    const httplib::Result page = client.Get("/staff/login");
    ASSERT_TRUE(page);
    const std::string loginCookie = page->get_header_value("Set-Cookie");
    const std::string token = CsrfOf(page->body);
    ASSERT_FALSE(token.empty());
    const httplib::Headers browser = {{"Origin", "http://127.0.0.1"},
                                      {"Cookie", loginCookie.substr(0, loginCookie.find(';'))}};
    const std::string credentials = "user=alice&password=a+good+password";
    struct Case {
        std::string body;
        int status;
    };
    for (const Case &c : {Case{credentials, 403}, Case{credentials + "&csrf=wrong", 403},
                          Case{credentials + "&csrf=" + token, 303}}) {
        const httplib::Result result =
            client.Post("/staff/login", browser, c.body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status) << c.body;
    }
}

TEST_P(WebPagesTest, AFormPostedWithoutItsTokenChangesNothing) {
    const std::string cookie = LogIn();
    httplib::Client client = Client();
    const ExchangeRecord exchange = RecordedExchange(1, true, QStringLiteral("Роддом"));
    Context().Exchanges().Record(exchange);
    const httplib::Result page = client.Get("/staff/installation/1", {{"Cookie", cookie}});
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    const std::string csrf = CsrfOf(page->body);
    ASSERT_FALSE(csrf.empty());

    for (const std::string &body : {std::string("reports=on"), "reports=on&csrf=" + csrf + "x",
                                    std::string("reports=on&csrf=")}) {
        const httplib::Result refused = Post("/staff/installation/1/reports", cookie, body);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 403) << body;
        EXPECT_NE(refused->body.find("Действие не выполнено"), std::string::npos);
        EXPECT_FALSE(Context().Exchanges().Installation(1)->reportsRequested) << body;
    }
    // Another member of staff's token is not this one's.
    const std::string other = CsrfOf(client.Get("/staff/", {{"Cookie", LogIn()}})->body);
    EXPECT_EQ(Post("/staff/installation/1/reports", cookie, "reports=on&csrf=" + other)->status,
              403);

    const httplib::Result on =
        Post("/staff/installation/1/reports", cookie, "reports=on&csrf=" + csrf);
    ASSERT_TRUE(on);
    EXPECT_EQ(on->status, 303);
    EXPECT_TRUE(Context().Exchanges().Installation(1)->reportsRequested);
    EXPECT_EQ(Context().Staff().AwaitingReports(), std::vector<int32_t>{1});
    EXPECT_EQ(Post("/staff/installation/1/reports", cookie, "csrf=" + csrf)->status, 303);
    EXPECT_FALSE(Context().Exchanges().Installation(1)->reportsRequested);
    EXPECT_EQ(Post("/staff/installation/9/reports", cookie, "reports=on&csrf=" + csrf)->status,
              404);

    // Logging out ends the session; its token goes with it.
    EXPECT_EQ(Post("/staff/logout", cookie, "csrf=" + csrf)->status, 303);
    EXPECT_EQ(client.Get("/staff/", {{"Cookie", cookie}})->status, 303);
}

TEST_P(WebPagesTest, FailedLoginsFromOneAddressHoldBackEvenTheRightPassword) {
    httplib::Client client = Client();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(client
                      .Post("/staff/login", "user=alice&password=guess",
                            "application/x-www-form-urlencoded")
                      ->status,
                  401);
    const httplib::Result held = client.Post("/staff/login", "user=alice&password=a+good+password",
                                             "application/x-www-form-urlencoded");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->status, 429);
    // Thirty seconds from the fifth failure, which may lie a second back now.
    const int wait = QByteArray::fromStdString(held->get_header_value("Retry-After")).toInt();
    EXPECT_TRUE(wait == 30 || wait == 29) << wait;
    EXPECT_NE(held->body.find("Повторите через " + std::to_string(wait) + " с"), std::string::npos);
}

TEST_P(WebPagesTest, AnUploadedPackageIsPublishedUnderItsNameAndAWrongOneIsNot) {
    const std::string cookie = LogIn();
    const std::string csrf = CsrfOf(Client().Get("/staff/packages", {{"Cookie", cookie}})->body);
    QFile zip(MakePackage(QStringLiteral("made.zip"), "1.0", "1.1"));
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    const QByteArray package = zip.readAll();

    const httplib::Headers headers = {{"Cookie", cookie}};
    EXPECT_EQ(Upload("/staff/packages", "package", package, "update.zip", headers)->status, 403);
    EXPECT_EQ(Upload("/staff/packages", "package", "no zip", "bad.zip", headers, csrf)->status,
              422);
    EXPECT_TRUE(Context().Packages().All().empty());

    const httplib::Result published = Upload("/staff/packages", "package", package,
                                             "C:\\Пакеты\\обновление 1.1.zip", headers, csrf);
    ASSERT_TRUE(published);
    EXPECT_EQ(published->status, 303);
    EXPECT_EQ(published->get_header_value("Location"), "/staff/packages?published=1");
    const std::vector<PackageRecord> packages = Context().Packages().All();
    ASSERT_EQ(packages.size(), 1u);
    EXPECT_EQ(packages[0].fileName, QStringLiteral("обновление 1.1.zip"));
    EXPECT_EQ(packages[0].toVersion, QStringLiteral("1.1"));
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(u' ').toStdString();

    const httplib::Result list = Client().Get("/staff/packages?published=1", {{"Cookie", cookie}});
    EXPECT_NE(list->body.find("Пакет № 1 опубликован: 1.0 → 1.1"), std::string::npos);
    EXPECT_EQ(Post("/staff/packages/retire", cookie, "version=1.1&csrf=" + csrf)->status, 303);
    EXPECT_FALSE(Context().Packages().All().at(0).Live());
    EXPECT_EQ(Post("/staff/packages/retire", cookie, "version=1.1&csrf=" + csrf)->status, 422);
}

TEST_P(WebPagesTest, ReportFilesDownloadUnderTheirNamesAndContactDataShowAsText) {
    const std::string cookie = LogIn();
    ExchangeRecord exchange =
        RecordedExchange(1, true, QStringLiteral("<script>alert(1)</script>"));
    const QString logPath = server_->Context().Files().NewTempFile(QStringLiteral(".part"));
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(ToCp1251(QStringLiteral("ошибка\r\n")).c_str());
    log.close();
    const FileStore::Staged staged = server_->Context().Files().Hash(logPath);
    exchange.report = ReceivedReport{staged.hash, staged.size, QString(), 0,
                                     QStringLiteral("lpuName=<i>Роддом</i>\n")};
    Context().Exchanges().Record(exchange);
    server_->Context().Files().Commit(staged);

    const httplib::Headers headers = {{"Cookie", cookie}};
    const httplib::Result file = Client().Get("/staff/report/1/log.txt", headers);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200);
    EXPECT_EQ(file->get_header_value("Content-Type"), "text/plain; charset=windows-1251");
    EXPECT_EQ(file->get_header_value("Content-Disposition"),
              "attachment; filename=\"log.txt\"; filename*=UTF-8''log.txt");
    EXPECT_EQ(file->body, ToCp1251(QStringLiteral("ошибка\r\n")));
    // Not sent, no such report: not found, in words.
    EXPECT_EQ(Client().Get("/staff/report/1/sini.dat", headers)->status, 404);
    EXPECT_EQ(Client().Get("/staff/report/7/log.txt", headers)->status, 404);

    for (const char *path : {"/staff/installations", "/staff/installation/1", "/staff/",
                             "/staff/report/1/settings", "/staff/installations?q=%3Cscript"}) {
        const httplib::Result page = Client().Get(path, headers);
        ASSERT_TRUE(page) << path;
        EXPECT_EQ(page->status, 200) << path;
        EXPECT_EQ(page->body.find("<script>"), std::string::npos) << path;
        EXPECT_EQ(page->body.find("<i>"), std::string::npos) << path;
    }
    EXPECT_NE(Client()
                  .Get("/staff/installations", headers)
                  ->body.find("&lt;script&gt;alert(1)&lt;/script&gt;"),
              std::string::npos);
    EXPECT_NE(Client()
                  .Get("/staff/report/1/settings", headers)
                  ->body.find("lpuName=&lt;i&gt;Роддом&lt;/i&gt;"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Backends, WebPagesTest, ::testing::Values(Backend::Sqlite), BackendName);

class SecureWebPagesTest : public BackendTest {};

TEST_P(SecureWebPagesTest, PagesReachedOverHttpsSetSecureCookies) {
    config_.formUrl = QStringLiteral("https://support.example.org/form");
    LocalServer server(config_);
    StaffAccounts(server.Context().Db()).SetPassword(QStringLiteral("alice"), kPassword);
    httplib::Client client("127.0.0.1", server.Port());
    const httplib::Result page = client.Get("/staff/login");
    ASSERT_TRUE(page);
    EXPECT_NE(page->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);
    const httplib::Result login = client.Post("/staff/login", "user=alice&password=a+good+password",
                                              "application/x-www-form-urlencoded");
    ASSERT_TRUE(login);
    EXPECT_TRUE(QString::fromStdString(login->get_header_value("Set-Cookie"))
                    .endsWith(QLatin1String("; HttpOnly; SameSite=Strict; Secure")));
}

INSTANTIATE_TEST_SUITE_P(Backends, SecureWebPagesTest, ::testing::Values(Backend::Sqlite),
                         BackendName);

} // namespace
