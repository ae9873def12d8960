#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace velmora::server {

class Database;

struct StaffAccount {
    int32_t id = 0;
    QString name;
};

// The accounts of the staff who use the web pages. A password is kept only as libsodium's
// Argon2id string (its own random salt, a cost that makes guessing slow); the password itself is
// never stored or logged.
class StaffAccounts {
public:
    // ServerError when libsodium cannot be started.
    explicit StaffAccounts(Database &database);

    // Creates the account, or gives an existing one a new password and ends its sessions.
    // True when it was created. ServerError for a name or password that cannot be used.
    bool SetPassword(const QString &name, const QString &password);

    // The account when the name and password match; nothing otherwise, after the same work
    // either way, so the time taken tells nobody whether the name exists.
    std::optional<StaffAccount> Verify(const QString &name, const QString &password);

    // Why a name or password cannot be used (an English sentence), or nothing when it can.
    static std::optional<QString> NameProblem(const QString &name);
    static std::optional<QString> PasswordProblem(const QString &password);

    static constexpr int kMinPasswordLength = 8;
    static constexpr int kMaxPasswordLength = 1024;

private:
    Database &database_;
};

} // namespace velmora::server
