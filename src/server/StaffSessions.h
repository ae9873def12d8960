#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace velmora::server {

class Database;

// A logged-in member of staff, as a request finds them.
struct StaffSession {
    int32_t accountId = 0;
    QString accountName;
    // Every form of the session carries it; a POST without it is refused.
    QString csrfToken;
};

// The staff's sessions, in the database, so that any server of the database serves any request
// of a session and a restart logs nobody out. The browser holds a random token in a cookie; the
// table holds only its SHA-256, so reading the table gives nobody a working cookie. A session
// ends at logout, after kIdleSeconds without a request, and when its password changes.
class StaffSessions {
public:
    explicit StaffSessions(Database &database);

    struct Opened {
        // The cookie's value.
        QString token;
        QString csrfToken;
    };
    Opened Open(int32_t accountId, const QString &clientAddress, int64_t now);

    // The session of a cookie's token; nothing when there is none or it has expired. Keeps a
    // session in use alive.
    std::optional<StaffSession> Find(const QString &token, int64_t now);

    void Close(const QString &token);

    // A new random token: 32 bytes from the system's generator, base64url without padding.
    static QString NewToken();
    // Compares two tokens in time that does not depend on where they differ.
    static bool TokensMatch(const QString &a, const QString &b);

    static constexpr int64_t kIdleSeconds = 12 * 3600;

private:
    Database &database_;
};

} // namespace velmora::server
