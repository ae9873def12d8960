#include "server/LoginThrottle.h"

#include "server/Database.h"

#include <algorithm>

namespace velmora::server {

namespace {

int64_t DelayAfter(int attempts) {
    const int doublings = std::min(attempts - LoginThrottle::kFreeAttempts, 10);
    return std::min(LoginThrottle::kFirstDelaySeconds << doublings,
                    LoginThrottle::kLongestDelaySeconds);
}

} // namespace

LoginThrottle::LoginThrottle(Database &database) : database_(database) {}

int64_t LoginThrottle::Attempt(const QString &address, int64_t now) {
    // One transaction reads and counts, so that two attempts at once (in one server or in two)
    // never both see the count before the other's: SQLite takes its write lock at the start, on
    // PostgreSQL the row is locked.
    SqlTransaction transaction(database_);
    database_.Execute(QStringLiteral("INSERT INTO login_attempts (client_address, attempts, "
                                     "last_attempt, blocked_until) VALUES (?, 0, 0, 0) "
                                     "ON CONFLICT (client_address) DO NOTHING"),
                      {address});
    const std::optional<QSqlRecord> row = database_.SelectOne(
        QStringLiteral("SELECT attempts, last_attempt, blocked_until FROM login_attempts "
                       "WHERE client_address = ?") +
            (database_.Dialect() == SqlDialect::Postgres ? QStringLiteral(" FOR UPDATE")
                                                         : QString()),
        {address});
    int attempts = row ? row->value(0).toInt() : 0;
    int64_t blockedUntil = row ? row->value(2).toLongLong() : 0;
    if (row && row->value(1).toLongLong() < now - kForgetSeconds) {
        attempts = 0;
        blockedUntil = 0;
    }
    if (blockedUntil > now)
        return blockedUntil - now; // rolled back: nothing changes while it waits
    ++attempts;
    // From the last free attempt on, the next one waits until this one has failed and its
    // delay has passed; a success clears it.
    blockedUntil = attempts >= kFreeAttempts ? now + DelayAfter(attempts) : 0;
    database_.Execute(QStringLiteral("UPDATE login_attempts SET attempts = ?, last_attempt = ?, "
                                     "blocked_until = ? WHERE client_address = ?"),
                      {attempts, qint64(now), qint64(blockedUntil), address});
    transaction.Commit();
    return 0;
}

void LoginThrottle::Succeeded(const QString &address) {
    database_.Execute(QStringLiteral("DELETE FROM login_attempts WHERE client_address = ?"),
                      {address});
}

} // namespace velmora::server
