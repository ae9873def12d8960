#pragma once

#include "server/LoginThrottle.h"
#include "server/StaffAccounts.h"
#include "server/StaffSessions.h"

#include <functional>

namespace httplib {
class Server;
struct Request;
struct Response;
class ContentReader;
} // namespace httplib

namespace velmora::server {

class FormFields;
class ServerContext;

// The staff's web pages under /staff/, at fixed addresses that scripts may rely on:
// /staff/login (a form posting "user" and "password"), /staff/ (the dashboard),
// /staff/installations, /staff/installation/ID, /staff/packages, and what they link to. Without
// a session every other address answers with a redirect to the login page. Every form carries
// the session's CSRF token and every POST is checked against it. The pages hold nothing between
// requests: sessions, tokens and failed logins live in the database.
class StaffPages {
public:
    StaffPages(ServerContext &context, httplib::Server &http);

    static constexpr char kSessionCookie[] = "velmora_staff";
    static constexpr char kLoginCookie[] = "velmora_login";

private:
    using PageHandler =
        std::function<void(const httplib::Request &, httplib::Response &, const StaffSession &)>;
    using ActionHandler = std::function<void(const httplib::Request &, httplib::Response &,
                                             const StaffSession &, const FormFields &)>;

    // A GET page that needs a session.
    void Page(httplib::Server &http, const char *pattern, PageHandler handler);
    // A POST of a urlencoded form that needs a session and its CSRF token.
    void Action(httplib::Server &http, const char *pattern, ActionHandler handler);
    // The request's session, or a redirect to the login page and nothing.
    std::optional<StaffSession> Gate(const httplib::Request &request, httplib::Response &response);

    void LoginPage(const httplib::Request &request, httplib::Response &response);
    void Login(const httplib::Request &request, httplib::Response &response,
               const httplib::ContentReader &reader);
    void Dashboard(httplib::Response &response, const StaffSession &session);
    void Installations(const httplib::Request &request, httplib::Response &response,
                       const StaffSession &session);
    void Installation(const httplib::Request &request, httplib::Response &response,
                      const StaffSession &session);
    void ReportFile(const httplib::Request &request, httplib::Response &response,
                    const StaffSession &session);
    void Packages(const httplib::Request &request, httplib::Response &response,
                  const StaffSession &session, const QString &error = QString(), int status = 200);
    void UploadPackage(const httplib::Request &request, httplib::Response &response,
                       const httplib::ContentReader &reader);

    // "; Secure" when the pages are reached over https.
    std::string CookieAttributes() const;

    ServerContext &context_;
    StaffAccounts accounts_;
    StaffSessions sessions_;
    LoginThrottle throttle_;
};

} // namespace velmora::server
