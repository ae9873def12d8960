#include "server/StaffAccounts.h"

#include "server/Database.h"
#include "server/ServerError.h"
#include "server/ServerLog.h"

#include <QDateTime>

#include <semaphore>

#include <sodium.h>

namespace velmora::server {

namespace {

[[noreturn]] void Fail(const QString &message) {
    throw ServerError(message.toStdString());
}

// Every hash takes 64 MiB for a moment; a burst of logins waits for its turn instead of taking
// a gigabyte.
std::counting_semaphore<> hashing(2);

class HashingTurn {
public:
    HashingTurn() { hashing.acquire(); }
    ~HashingTurn() { hashing.release(); }
    HashingTurn(const HashingTurn &) = delete;
    HashingTurn &operator=(const HashingTurn &) = delete;
};

QString HashPassword(const QString &password) {
    const QByteArray bytes = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    HashingTurn turn;
    if (crypto_pwhash_str(hash, bytes.constData(), std::size_t(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        Fail(QStringLiteral("not enough memory to hash a password"));
    return QString::fromLatin1(hash);
}

bool PasswordMatches(const QString &hash, const QString &password) {
    const QByteArray stored = hash.toLatin1();
    const QByteArray bytes = password.toUtf8();
    HashingTurn turn;
    return crypto_pwhash_str_verify(stored.constData(), bytes.constData(),
                                    std::size_t(bytes.size())) == 0;
}

// A hash no password matches in practice, checked when the name is unknown, so that an unknown
// name costs what a known one does.
const QString &DecoyHash() {
    static const QString decoy = HashPassword(QStringLiteral("decoy password of no account"));
    return decoy;
}

} // namespace

StaffAccounts::StaffAccounts(Database &database) : database_(database) {
    if (sodium_init() < 0)
        Fail(QStringLiteral("libsodium cannot be started"));
}

std::optional<QString> StaffAccounts::NameProblem(const QString &name) {
    if (name.isEmpty())
        return QStringLiteral("a staff name must not be empty");
    if (name.size() > 64)
        return QStringLiteral("a staff name has at most 64 characters");
    for (const QChar c : name)
        if (c.isSpace() || !c.isPrint())
            return QStringLiteral("a staff name holds no spaces or control characters");
    return std::nullopt;
}

std::optional<QString> StaffAccounts::PasswordProblem(const QString &password) {
    if (password.size() < kMinPasswordLength)
        return QStringLiteral("a password needs at least %1 characters").arg(kMinPasswordLength);
    if (password.size() > kMaxPasswordLength)
        return QStringLiteral("a password has at most %1 characters").arg(kMaxPasswordLength);
    return std::nullopt;
}

bool StaffAccounts::SetPassword(const QString &name, const QString &password) {
    if (const std::optional<QString> problem = NameProblem(name))
        Fail(*problem);
    if (const std::optional<QString> problem = PasswordProblem(password))
        Fail(*problem);
    const QString hash = HashPassword(password);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    SqlTransaction transaction(database_);
    const std::optional<QSqlRecord> existing =
        database_.SelectOne(QStringLiteral("SELECT id FROM staff_accounts WHERE name = ?"), {name});
    if (existing) {
        const int id = existing->value(0).toInt();
        database_.Execute(QStringLiteral("UPDATE staff_accounts SET password_hash = ?, "
                                         "password_changed_at = ? WHERE id = ?"),
                          {hash, now, id});
        // Whoever knew the old password is logged out.
        database_.Execute(QStringLiteral("DELETE FROM staff_sessions WHERE account_id = ?"), {id});
    } else {
        database_.Execute(QStringLiteral("INSERT INTO staff_accounts (name, password_hash, "
                                         "created_at, password_changed_at) VALUES (?, ?, ?, ?)"),
                          {name, hash, now, now});
    }
    transaction.Commit();
    LogInfo(existing ? QStringLiteral("staff account %1: password changed").arg(name)
                     : QStringLiteral("staff account %1 created").arg(name));
    return !existing;
}

std::optional<StaffAccount> StaffAccounts::Verify(const QString &name, const QString &password) {
    if (password.size() > kMaxPasswordLength || NameProblem(name)) {
        PasswordMatches(DecoyHash(), password.left(kMaxPasswordLength));
        return std::nullopt;
    }
    const std::optional<QSqlRecord> row = database_.SelectOne(
        QStringLiteral("SELECT id, password_hash FROM staff_accounts WHERE name = ?"), {name});
    if (!row) {
        PasswordMatches(DecoyHash(), password);
        return std::nullopt;
    }
    if (!PasswordMatches(row->value(1).toString(), password))
        return std::nullopt;
    return StaffAccount{row->value(0).toInt(), name};
}

} // namespace velmora::server
