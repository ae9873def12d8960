#include "server/StaffSessions.h"

#include "server/Database.h"

#include <QCryptographicHash>

#include <sodium.h>

namespace velmora::server {

namespace {

QString TokenHash(const QString &token) {
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex());
}

// last_seen is written at most this often, so that reading pages does not write on every click.
constexpr int64_t kTouchSeconds = 60;

} // namespace

StaffSessions::StaffSessions(Database &database) : database_(database) {}

QString StaffSessions::NewToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool StaffSessions::TokensMatch(const QString &a, const QString &b) {
    const QByteArray left = a.toLatin1();
    const QByteArray right = b.toLatin1();
    if (left.isEmpty() || left.size() != right.size())
        return false;
    return sodium_memcmp(left.constData(), right.constData(), std::size_t(left.size())) == 0;
}

StaffSessions::Opened StaffSessions::Open(int32_t accountId, const QString &clientAddress,
                                          int64_t now) {
    Opened opened{NewToken(), NewToken()};
    // Sessions nobody uses any more go when a new one starts.
    database_.Execute(QStringLiteral("DELETE FROM staff_sessions WHERE last_seen < ?"),
                      {qint64(now - kIdleSeconds)});
    database_.Execute(QStringLiteral("INSERT INTO staff_sessions (token_hash, account_id, "
                                     "csrf_token, client_address, created_at, last_seen) "
                                     "VALUES (?, ?, ?, ?, ?, ?)"),
                      {TokenHash(opened.token), accountId, opened.csrfToken, clientAddress,
                       qint64(now), qint64(now)});
    return opened;
}

std::optional<StaffSession> StaffSessions::Find(const QString &token, int64_t now) {
    if (token.isEmpty() || token.size() > 128)
        return std::nullopt;
    const QString hash = TokenHash(token);
    const std::optional<QSqlRecord> row = database_.SelectOne(
        QStringLiteral("SELECT s.account_id, a.name, s.csrf_token, s.last_seen "
                       "FROM staff_sessions s JOIN staff_accounts a ON a.id = s.account_id "
                       "WHERE s.token_hash = ?"),
        {hash});
    if (!row)
        return std::nullopt;
    const int64_t lastSeen = row->value(3).toLongLong();
    if (lastSeen < now - kIdleSeconds) {
        Close(token);
        return std::nullopt;
    }
    if (now - lastSeen >= kTouchSeconds)
        database_.Execute(
            QStringLiteral("UPDATE staff_sessions SET last_seen = ? WHERE token_hash = ?"),
            {qint64(now), hash});
    return StaffSession{row->value(0).toInt(), row->value(1).toString(), row->value(2).toString()};
}

void StaffSessions::Close(const QString &token) {
    database_.Execute(QStringLiteral("DELETE FROM staff_sessions WHERE token_hash = ?"),
                      {TokenHash(token)});
}

} // namespace velmora::server
