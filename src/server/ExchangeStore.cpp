#include "server/ExchangeStore.h"

#include "server/Database.h"

namespace velmora::server {

namespace {

QVariant TextOrNull(const std::optional<QString> &text) {
    return text ? QVariant(*text) : QVariant(QMetaType(QMetaType::QString));
}

QVariant HashOrNull(const QString &hash) {
    return hash.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(hash);
}

} // namespace

ExchangeStore::ExchangeStore(Database &database) : database_(database) {}

std::optional<InstallationState> ExchangeStore::Installation(int32_t id) {
    const std::optional<QSqlRecord> row = database_.SelectOne(
        QStringLiteral("SELECT id, reports_requested FROM installations WHERE id = ?"), {id});
    if (!row)
        return std::nullopt;
    return InstallationState{row->value(0).toInt(), row->value(1).toInt() != 0};
}

void ExchangeStore::Record(const ExchangeRecord &exchange) {
    SqlTransaction transaction(database_);
    if (exchange.newInstallation)
        database_.Execute(QStringLiteral("INSERT INTO installations (id, app_name, registered_at) "
                                         "VALUES (?, ?, ?)"),
                          {exchange.installationId, exchange.appName, qint64(exchange.receivedAt)});
    database_.Execute(
        QStringLiteral("INSERT INTO sessions (id, installation_id, time_stamp, received_at, "
                       "client_address, last_success_session_id, version, channel, update_result) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {exchange.sessionId, exchange.installationId, exchange.timeStamp,
         qint64(exchange.receivedAt), exchange.clientAddress, exchange.lastSuccessSessionId,
         TextOrNull(exchange.version), exchange.channel, exchange.updateResult});
    for (std::size_t i = 0; i < exchange.delivered.size(); ++i)
        database_.Execute(QStringLiteral("INSERT INTO deliveries (session_id, position, "
                                         "package_id) VALUES (?, ?, ?)"),
                          {exchange.sessionId, int(i), exchange.delivered[i]});
    if (exchange.contacts) {
        std::vector<QVariant> values = {exchange.installationId, exchange.sessionId,
                                        qint64(exchange.receivedAt)};
        for (const QString &value : *exchange.contacts)
            values.push_back(value);
        database_.Execute(
            QStringLiteral("INSERT INTO contacts (installation_id, session_id, "
                           "received_at, ") +
                ContactColumnList() +
                QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            values);
    }
    if (exchange.report) {
        const ReceivedReport &report = *exchange.report;
        database_.Execute(
            QStringLiteral("INSERT INTO reports (installation_id, session_id, received_at, "
                           "log_hash, log_size, settings_hash, settings_size, settings_text) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {exchange.installationId, exchange.sessionId, qint64(exchange.receivedAt),
             HashOrNull(report.logHash), qint64(report.logSize), HashOrNull(report.settingsHash),
             qint64(report.settingsSize), report.settingsText});
    }
    transaction.Commit();
}

} // namespace velmora::server
