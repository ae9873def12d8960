#include "server/StaffPages.h"

#include "server/HttpFrontend.h"
#include "server/PackageCatalog.h"
#include "server/RequestFields.h"
#include "server/ServerContext.h"
#include "server/ServerError.h"
#include "server/ServerLog.h"
#include "server/StaffViews.h"
#include "server/UploadReceiver.h"

#include <QCollator>
#include <QDateTime>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

#include <httplib.h>

#include <algorithm>
#include <map>

namespace velmora::server {

namespace {

// A form of these pages is a token and a few short fields.
constexpr std::size_t kFormBytes = 16 * 1024;
// What a browser adds to an uploaded package: the boundaries, the part headers, the token.
constexpr int64_t kUploadOverhead = 64 * 1024;
constexpr int kRowsPerPage = 200;
constexpr int kDashboardDays = 30;
constexpr char kLoginPath[] = "/staff/login";

int64_t Now() {
    return QDateTime::currentSecsSinceEpoch();
}

QString Address(const httplib::Request &request) {
    return QString::fromStdString(request.remote_addr);
}

int32_t MatchedId(const httplib::Request &request) {
    return int32_t(std::stol(request.matches[1].str()));
}

// A POST without the login form's token is still taken from a client that is no browser (a
// script posting "user" and "password"): a browser always says where a form came from, so a
// page of another site can never log a browser in this way.
bool FromABrowser(const httplib::Request &request) {
    return request.has_header("Origin") || request.has_header("Sec-Fetch-Site");
}

Html Paragraph(const QString &text) {
    return Html::Format("<p>{}</p>", {text});
}

void NotFound(httplib::Response &response, const StaffSession &session) {
    SendPage(response, 404,
             StaffErrorPage(session, QStringLiteral("Страница не найдена"),
                            Paragraph(QStringLiteral("По этому адресу ничего нет.")),
                            QStringLiteral("/staff/"), QStringLiteral("К сводке")),
             true);
}

// The sort key of an installation for one column of the table.
QString SortText(const InstallationSummary &row, const QString &column) {
    if (column == QLatin1String("org"))
        return row.contacts[kOrganisation];
    if (column == QLatin1String("department"))
        return row.contacts[kDepartment];
    if (column == QLatin1String("city"))
        return row.contacts[kCity];
    if (column == QLatin1String("person"))
        return row.contacts[kContactPerson];
    if (column == QLatin1String("version"))
        return row.version;
    return QString();
}

bool Matches(const InstallationSummary &row, const QString &search) {
    if (QString::number(row.id) == search)
        return true;
    for (const QString &value : row.contacts)
        if (value.contains(search, Qt::CaseInsensitive))
            return true;
    return row.version.contains(search, Qt::CaseInsensitive);
}

void SortInstallations(std::vector<InstallationSummary> &rows, const QString &column,
                       bool descending) {
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto compare = [&](const InstallationSummary &a, const InstallationSummary &b) {
        int order = 0;
        if (column == QLatin1String("exchange"))
            order = a.lastExchange < b.lastExchange ? -1 : a.lastExchange > b.lastExchange;
        else if (column == QLatin1String("reports"))
            order = int(a.reportsRequested) - int(b.reportsRequested);
        else if (column != QLatin1String("id")) {
            const QString left = SortText(a, column), right = SortText(b, column);
            // Empty cells stay at the end either way.
            if (left.isEmpty() != right.isEmpty())
                return right.isEmpty();
            order = collator.compare(left, right);
        }
        if (order == 0)
            order = a.id < b.id ? -1 : a.id > b.id;
        return descending ? order > 0 : order < 0;
    };
    std::stable_sort(rows.begin(), rows.end(), compare);
}

} // namespace

StaffPages::StaffPages(ServerContext &context, httplib::Server &http)
    : context_(context), accounts_(context.Db()), sessions_(context.Db()), throttle_(context.Db()) {
    http.Get("/staff", [](const httplib::Request &, httplib::Response &response) {
        SendRedirect(response, QStringLiteral("/staff/"));
    });
    http.Get(kLoginPath, [this](const httplib::Request &request, httplib::Response &response) {
        LoginPage(request, response);
    });
    http.Post(kLoginPath,
              [this](const httplib::Request &request, httplib::Response &response,
                     const httplib::ContentReader &reader) { Login(request, response, reader); });
    Action(http, "/staff/logout",
           [this](const httplib::Request &request, httplib::Response &response,
                  const StaffSession &session, const FormFields &) {
               sessions_.Close(CookieValue(request, kSessionCookie));
               response.set_header("Set-Cookie", std::string(kSessionCookie) +
                                                     "=; Path=/staff; Max-Age=0; HttpOnly; "
                                                     "SameSite=Strict" +
                                                     CookieAttributes());
               LogInfo(QStringLiteral("staff %1 logged out").arg(session.accountName));
               SendRedirect(response, QLatin1String(kLoginPath));
           });
    Page(http, "/staff/",
         [this](const httplib::Request &, httplib::Response &response,
                const StaffSession &session) { Dashboard(response, session); });
    Page(http, "/staff/installations",
         [this](const httplib::Request &request, httplib::Response &response,
                const StaffSession &session) { Installations(request, response, session); });
    Page(http, R"(/staff/installation/(\d{1,9}))",
         [this](const httplib::Request &request, httplib::Response &response,
                const StaffSession &session) { Installation(request, response, session); });
    Action(http, R"(/staff/installation/(\d{1,9})/reports)",
           [this](const httplib::Request &request, httplib::Response &response,
                  const StaffSession &session, const FormFields &fields) {
               const int32_t id = MatchedId(request);
               const bool requested = fields.Value("reports") == QLatin1String("on");
               if (!context_.Staff().SetReportsRequested(id, requested)) {
                   NotFound(response, session);
                   return;
               }
               LogInfo(QStringLiteral("staff %1: installation %2 %3")
                           .arg(session.accountName)
                           .arg(id)
                           .arg(requested ? QStringLiteral("is asked for error reports")
                                          : QStringLiteral("is no longer asked for reports")));
               SendRedirect(response, QStringLiteral("/staff/installation/%1").arg(id));
           });
    Page(http, R"(/staff/report/(\d{1,9})/(log\.txt|sini\.dat|settings))",
         [this](const httplib::Request &request, httplib::Response &response,
                const StaffSession &session) { ReportFile(request, response, session); });
    Page(http, "/staff/packages",
         [this](const httplib::Request &request, httplib::Response &response,
                const StaffSession &session) { Packages(request, response, session); });
    http.Post(
        "/staff/packages",
        [this](const httplib::Request &request, httplib::Response &response,
               const httplib::ContentReader &reader) { UploadPackage(request, response, reader); });
    Action(http, "/staff/packages/retire",
           [this](const httplib::Request &request, httplib::Response &response,
                  const StaffSession &session, const FormFields &fields) {
               const QString version = fields.Value("version");
               try {
                   context_.Packages().Retire(version);
               } catch (const ServerError &error) {
                   Packages(
                       request, response, session,
                       QStringLiteral("Пакет не снят: %1").arg(QString::fromUtf8(error.what())),
                       422);
                   return;
               }
               LogInfo(QStringLiteral("staff %1 retired the packages leading to %2")
                           .arg(session.accountName, version));
               SendRedirect(response, QStringLiteral("/staff/packages?retired=") +
                                          QString::fromLatin1(QUrl::toPercentEncoding(version)));
           });
    // Any other address under /staff/: the login page first, then "not found".
    Page(http, R"(/staff/.*)",
         [](const httplib::Request &, httplib::Response &response, const StaffSession &session) {
             NotFound(response, session);
         });
    http.Post(R"(/staff(/.*)?)",
              [this](const httplib::Request &request, httplib::Response &response,
                     const httplib::ContentReader &) {
                  if (const std::optional<StaffSession> session = Gate(request, response)) {
                      HttpFrontend::EndConnection(response);
                      NotFound(response, *session);
                  }
              });
}

std::string StaffPages::CookieAttributes() const {
    return context_.Config().PublicFormUrl().startsWith(QLatin1String("https:"),
                                                        Qt::CaseInsensitive)
               ? "; Secure"
               : "";
}

void StaffPages::Page(httplib::Server &http, const char *pattern, PageHandler handler) {
    http.Get(pattern,
             [this, handler](const httplib::Request &request, httplib::Response &response) {
                 if (const std::optional<StaffSession> session = Gate(request, response))
                     handler(request, response, *session);
             });
}

void StaffPages::Action(httplib::Server &http, const char *pattern, ActionHandler handler) {
    http.Post(pattern, [this, handler](const httplib::Request &request, httplib::Response &response,
                                       const httplib::ContentReader &reader) {
        const std::optional<StaffSession> session = Gate(request, response);
        if (!session)
            return;
        const std::optional<FormFields> fields = ReadForm(request, reader, kFormBytes);
        if (!fields) {
            HttpFrontend::EndConnection(response);
            SendPage(response, 400,
                     StaffErrorPage(*session, QStringLiteral("Действие не выполнено"),
                                    Paragraph(QStringLiteral("Сервер не понял отправленную "
                                                             "форму.")),
                                    QStringLiteral("/staff/"), QStringLiteral("К сводке")),
                     true);
            return;
        }
        if (!StaffSessions::TokensMatch(fields->Value("csrf"), session->csrfToken)) {
            LogWarning(QStringLiteral("staff %1: %2 from %3 refused: no valid CSRF token")
                           .arg(session->accountName, QString::fromStdString(request.path),
                                Address(request)));
            SendPage(response, 403,
                     StaffErrorPage(*session, QStringLiteral("Действие не выполнено"),
                                    Paragraph(QStringLiteral(
                                        "Форма устарела или отправлена не с этой страницы, "
                                        "поэтому сервер ее не принял. Откройте страницу заново "
                                        "и повторите.")),
                                    QStringLiteral("/staff/"), QStringLiteral("К сводке")),
                     true);
            return;
        }
        handler(request, response, *session, *fields);
    });
}

std::optional<StaffSession> StaffPages::Gate(const httplib::Request &request,
                                             httplib::Response &response) {
    std::optional<StaffSession> session =
        sessions_.Find(CookieValue(request, kSessionCookie), Now());
    if (!session) {
        // A posted body is left unread: the connection ends with this answer.
        if (request.method != "GET" && request.method != "HEAD")
            HttpFrontend::EndConnection(response);
        SendRedirect(response, QLatin1String(kLoginPath));
    }
    return session;
}

void StaffPages::LoginPage(const httplib::Request &request, httplib::Response &response) {
    if (sessions_.Find(CookieValue(request, kSessionCookie), Now())) {
        SendRedirect(response, QStringLiteral("/staff/"));
        return;
    }
    const QString token = StaffSessions::NewToken();
    response.set_header("Set-Cookie", std::string(kLoginCookie) + '=' + token.toStdString() +
                                          "; Path=/staff/login; Max-Age=3600; HttpOnly; "
                                          "SameSite=Strict" +
                                          CookieAttributes());
    SendPage(response, 200, LoginView(token, QString(), QString()), true);
}

void StaffPages::Login(const httplib::Request &request, httplib::Response &response,
                       const httplib::ContentReader &reader) {
    const QString newToken = StaffSessions::NewToken();
    const auto answer = [&](int status, const QString &user, const QString &error) {
        response.set_header("Set-Cookie", std::string(kLoginCookie) + '=' + newToken.toStdString() +
                                              "; Path=/staff/login; Max-Age=3600; HttpOnly; "
                                              "SameSite=Strict" +
                                              CookieAttributes());
        SendPage(response, status, LoginView(newToken, user, error), true);
    };
    const std::optional<FormFields> fields = ReadForm(request, reader, kFormBytes);
    if (!fields) {
        HttpFrontend::EndConnection(response);
        answer(400, QString(), QStringLiteral("Сервер не понял отправленную форму."));
        return;
    }
    const QString user = fields->Value("user").trimmed();
    const bool tokenValid =
        fields->Has("csrf")
            ? StaffSessions::TokensMatch(fields->Value("csrf"), CookieValue(request, kLoginCookie))
            : !FromABrowser(request);
    if (!tokenValid) {
        answer(403, user,
               QStringLiteral("Страница входа устарела. Войдите еще раз на этой странице."));
        return;
    }
    const QString address = Address(request);
    const int64_t wait = throttle_.Attempt(address, Now());
    if (wait > 0) {
        response.set_header("Retry-After", std::to_string(wait));
        LogWarning(QStringLiteral("staff login from %1 held back for %2 s after failed tries")
                       .arg(address)
                       .arg(wait));
        answer(429, user,
               QStringLiteral("Слишком много неудачных попыток входа с этого адреса. "
                              "Повторите через %1.")
                   .arg(wait >= 120 ? QStringLiteral("%1 мин").arg((wait + 59) / 60)
                                    : QStringLiteral("%1 с").arg(wait)));
        return;
    }
    const std::optional<StaffAccount> account = accounts_.Verify(user, fields->Value("password"));
    if (!account) {
        LogWarning(QStringLiteral("failed staff login as '%1' from %2").arg(user, address));
        answer(401, user, QStringLiteral("Неверное имя пользователя или пароль."));
        return;
    }
    throttle_.Succeeded(address);
    const StaffSessions::Opened opened = sessions_.Open(account->id, address, Now());
    response.set_header("Set-Cookie",
                        std::string(kSessionCookie) + '=' + opened.token.toStdString() +
                            "; Path=/staff; HttpOnly; SameSite=Strict" + CookieAttributes());
    response.set_header("Set-Cookie", std::string(kLoginCookie) +
                                          "=; Path=/staff/login; Max-Age=0; HttpOnly; "
                                          "SameSite=Strict" +
                                          CookieAttributes());
    LogInfo(QStringLiteral("staff %1 logged in from %2").arg(account->name, address));
    SendRedirect(response, QStringLiteral("/staff/"));
}

void StaffPages::Dashboard(httplib::Response &response, const StaffSession &session) {
    StaffQueries &staff = context_.Staff();
    velmora::server::Dashboard dashboard;
    const std::vector<InstallationSummary> installations = staff.Installations();
    dashboard.installations = int(installations.size());
    std::map<QString, int> versions;
    for (const InstallationSummary &installation : installations) {
        ++versions[installation.version];
        if (installation.reportsRequested)
            ++dashboard.reportsRequested;
    }
    dashboard.versions.assign(versions.begin(), versions.end());
    QCollator collator;
    collator.setNumericMode(true);
    std::stable_sort(dashboard.versions.begin(), dashboard.versions.end(),
                     [&](const auto &a, const auto &b) {
                         return a.second != b.second ? a.second > b.second
                                                     : collator.compare(a.first, b.first) > 0;
                     });

    // Days as the staff live them: from local midnight to local midnight.
    const QDate today = QDate::currentDate();
    std::vector<int64_t> edges;
    for (int day = kDashboardDays - 1; day >= -1; --day)
        edges.push_back(today.addDays(-day).startOfDay().toSecsSinceEpoch());
    const std::vector<int64_t> counts = staff.ExchangeCounts(edges);
    for (std::size_t i = 0; i < counts.size(); ++i)
        dashboard.exchangesPerDay.emplace_back(edges[i], counts[i]);

    const std::vector<int32_t> awaiting = staff.AwaitingReports();
    for (const InstallationSummary &installation : installations)
        if (std::binary_search(awaiting.begin(), awaiting.end(), installation.id))
            dashboard.awaitingReports.push_back(installation);
    dashboard.latestReports = staff.LatestReports(10);
    for (const PackageRecord &package : context_.Packages().All())
        dashboard.livePackages += package.Live() ? 1 : 0;
    SendPage(response, 200, DashboardView(session, dashboard), true);
}

void StaffPages::Installations(const httplib::Request &request, httplib::Response &response,
                               const StaffSession &session) {
    InstallationList list;
    list.search = QueryValue(request, "q").trimmed().left(200);
    list.sort = QueryValue(request, "sort");
    if (std::none_of(std::begin(kInstallationColumns), std::end(kInstallationColumns),
                     [&](const char *key) { return list.sort == QLatin1String(key); }))
        list.sort = QStringLiteral("id");
    list.descending = QueryValue(request, "dir") == QLatin1String("desc");

    std::vector<InstallationSummary> rows = context_.Staff().Installations();
    list.total = int(rows.size());
    if (!list.search.isEmpty())
        rows.erase(std::remove_if(
                       rows.begin(), rows.end(),
                       [&](const InstallationSummary &row) { return !Matches(row, list.search); }),
                   rows.end());
    list.matching = int(rows.size());
    SortInstallations(rows, list.sort, list.descending);
    list.pages = std::max(1, (list.matching + kRowsPerPage - 1) / kRowsPerPage);
    list.page = std::clamp(QueryValue(request, "page").toInt(), 1, list.pages);
    const auto first =
        rows.begin() + std::min<std::ptrdiff_t>(std::ptrdiff_t(list.page - 1) * kRowsPerPage,
                                                std::ptrdiff_t(rows.size()));
    const auto last = first + std::min<std::ptrdiff_t>(kRowsPerPage, rows.end() - first);
    list.rows.assign(first, last);
    SendPage(response, 200, InstallationsView(session, list), true);
}

void StaffPages::Installation(const httplib::Request &request, httplib::Response &response,
                              const StaffSession &session) {
    const std::optional<InstallationDetails> details =
        context_.Staff().Installation(MatchedId(request), 50);
    if (!details) {
        NotFound(response, session);
        return;
    }
    SendPage(response, 200, InstallationView(session, *details), true);
}

void StaffPages::ReportFile(const httplib::Request &request, httplib::Response &response,
                            const StaffSession &session) {
    const std::optional<ReportSummary> report = context_.Staff().Report(MatchedId(request));
    const std::string what = request.matches[2].str();
    if (!report) {
        NotFound(response, session);
        return;
    }
    if (what == "settings") {
        SendPage(response, 200, SettingsView(session, *report), true);
        return;
    }
    const bool log = what == "log.txt";
    const QString hash = log ? report->logHash : report->settingsHash;
    if (hash.isEmpty() || !context_.Files().Contains(hash)) {
        NotFound(response, session);
        return;
    }
    response.set_header("Content-Disposition", AttachmentDisposition(QString::fromStdString(what)));
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Cache-Control", "no-store");
    // The program writes its log in code page 1251.
    HttpFrontend::SendFile(response, context_.Files().PathOf(hash),
                           log ? "text/plain; charset=windows-1251" : "application/octet-stream",
                           HttpFrontend::AfterSending::Keep);
}

void StaffPages::Packages(const httplib::Request &request, httplib::Response &response,
                          const StaffSession &session, const QString &error, int status) {
    const std::vector<PackageRecord> all = context_.Packages().All();
    const UpdateChain chain(all);
    PackageList list;
    list.error = error;
    // Live packages in the order the chain delivers them, then the retired, latest first.
    std::vector<std::pair<QString, PackageRecord>> live;
    for (const PackageRecord &package : all)
        if (package.Live())
            live.emplace_back(chain.DeliveryName(package), package);
    std::stable_sort(live.begin(), live.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &entry : live)
        list.packages.push_back(entry.second);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (!it->Live())
            list.packages.push_back(*it);

    bool idOk = false;
    const int published = QueryValue(request, "published").toInt(&idOk);
    for (const PackageRecord &package : all)
        if (idOk && package.id == published)
            list.notice = QStringLiteral("Пакет № %1 опубликован: %2 → %3.")
                              .arg(package.id)
                              .arg(package.fromVersion, package.toVersion);
    const QString retired = QueryValue(request, "retired");
    if (!retired.isEmpty())
        list.notice =
            QStringLiteral("Пакеты, ведущие к версии %1, больше не доставляются.").arg(retired);
    SendPage(response, status, PackagesView(session, list), true);
}

void StaffPages::UploadPackage(const httplib::Request &request, httplib::Response &response,
                               const httplib::ContentReader &reader) {
    const std::optional<StaffSession> session = Gate(request, response);
    if (!session)
        return;
    const int64_t limit = context_.Config().maxPackageBytes;
    const Upload upload = ReceiveUpload(request, reader, context_.Files(), "package",
                                        {limit, limit + kUploadOverhead}, QStringLiteral(".zip"));
    const auto removeUpload = qScopeGuard([&] {
        if (!upload.path.isEmpty())
            QFile::remove(upload.path);
    });
    if (upload.aborted)
        HttpFrontend::EndConnection(response);
    if (!StaffSessions::TokensMatch(FormFields::FromParts(upload.fields).Value("csrf"),
                                    session->csrfToken) &&
        !upload.aborted) {
        LogWarning(QStringLiteral("staff %1: package upload from %2 refused: no valid CSRF token")
                       .arg(session->accountName, Address(request)));
        Packages(request, response, *session,
                 QStringLiteral("Пакет не опубликован: форма устарела или отправлена не с этой "
                                "страницы. Откройте страницу заново и повторите."),
                 403);
        return;
    }
    if (upload.tooLarge) {
        Packages(request, response, *session,
                 QStringLiteral("Пакет не опубликован: файл больше %1 (max_package_size).")
                     .arg(SizeText(limit)),
                 413);
        return;
    }
    if (upload.aborted || upload.path.isEmpty()) {
        Packages(request, response, *session,
                 upload.aborted ? QStringLiteral("Пакет не опубликован: передача прервалась.")
                                : QStringLiteral("Выберите файл пакета (.zip)."),
                 400);
        return;
    }

    // The package is published under the name it was sent with; it waits in a folder of its
    // own, so that two uploads of one name never meet.
    const QString name = SafeFileName(upload.fileName, QStringLiteral("package.zip"));
    QTemporaryDir folder(context_.Files().TempFolder() + QStringLiteral("/upload-XXXXXX"));
    const QString path = folder.path() + u'/' + name;
    if (!folder.isValid() || !QFile::rename(upload.path, path))
        throw ServerError(QStringLiteral("cannot move an uploaded package into %1")
                              .arg(folder.path())
                              .toStdString());
    try {
        const PackageRecord package = context_.Packages().Publish(path);
        LogInfo(QStringLiteral("staff %1 published package %2 (%3 -> %4) from the web")
                    .arg(session->accountName)
                    .arg(package.id)
                    .arg(package.fromVersion, package.toVersion));
        SendRedirect(response, QStringLiteral("/staff/packages?published=%1").arg(package.id));
    } catch (const ServerError &error) {
        QString reason = QString::fromStdString(error.what());
        reason.replace(path, name);
        Packages(request, response, *session,
                 QStringLiteral("Пакет «%1» не опубликован: %2").arg(name, reason), 422);
    }
}

} // namespace velmora::server
