#pragma once

#include <QString>

#include <cstdint>

namespace velmora::server {

class Database;

// Slows down guessing: after kFreeAttempts logins from one address without a success, every
// further try from there waits, 30 seconds at first, twice as long after each failure, at most
// 15 minutes. Counted in the database, so it holds across the servers of one database and across
// restarts; an address that has not tried for an hour starts afresh.
class LoginThrottle {
public:
    explicit LoginThrottle(Database &database);

    // Takes one attempt for the address before its password is checked: 0 when it may go
    // ahead, otherwise the seconds to wait (the attempt is not taken then). Attempts running at
    // once are counted one by one, so a burst gets no more tries than a sequence.
    int64_t Attempt(const QString &address, int64_t now);
    // A login from the address succeeded: its count starts afresh.
    void Succeeded(const QString &address);

    static constexpr int kFreeAttempts = 5;
    static constexpr int64_t kFirstDelaySeconds = 30;
    static constexpr int64_t kLongestDelaySeconds = 15 * 60;
    static constexpr int64_t kForgetSeconds = 3600;

private:
    Database &database_;
};

} // namespace velmora::server
