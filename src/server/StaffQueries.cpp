#include "server/StaffQueries.h"

#include "server/Database.h"

#include <QDateTime>

namespace velmora::server {

namespace {

// The latest contact data and exchange of each installation, found through the indexes on
// (installation_id, id).
QString SummarySelect() {
    QString contacts;
    for (const ContactField &field : kContactFields)
        contacts += QStringLiteral(", COALESCE(c.%1, '')").arg(QLatin1String(field.column));
    return QStringLiteral("SELECT i.id, i.reports_requested, i.registered_at, i.app_name, "
                          " (SELECT s.received_at FROM sessions s WHERE s.installation_id = i.id"
                          "  ORDER BY s.id DESC LIMIT 1),"
                          " (SELECT s.version FROM sessions s WHERE s.installation_id = i.id"
                          "  AND s.version IS NOT NULL ORDER BY s.id DESC LIMIT 1)") +
           contacts +
           QStringLiteral(" FROM installations i LEFT JOIN contacts c ON c.id = "
                          " (SELECT MAX(id) FROM contacts WHERE installation_id = i.id)");
}

InstallationSummary SummaryFromRow(const QSqlRecord &row) {
    InstallationSummary summary;
    summary.id = row.value(0).toInt();
    summary.reportsRequested = row.value(1).toInt() != 0;
    summary.registeredAt = row.value(2).toLongLong();
    summary.appName = row.value(3).toString();
    summary.lastExchange = row.value(4).isNull() ? 0 : row.value(4).toLongLong();
    summary.version = row.value(5).toString();
    for (int i = 0; i < kContactFieldCount; ++i)
        summary.contacts[std::size_t(i)] = row.value(6 + i).toString();
    return summary;
}

QString ReportSelect() {
    return QStringLiteral("SELECT id, installation_id, session_id, received_at, "
                          "COALESCE(log_hash, ''), COALESCE(log_size, 0), "
                          "COALESCE(settings_hash, ''), COALESCE(settings_size, 0), "
                          "COALESCE(settings_text, '') FROM reports");
}

ReportSummary ReportFromRow(const QSqlRecord &report) {
    ReportSummary summary;
    summary.id = report.value(0).toInt();
    summary.installationId = report.value(1).toInt();
    summary.sessionId = report.value(2).toInt();
    summary.receivedAt = report.value(3).toLongLong();
    summary.logHash = report.value(4).toString();
    summary.logSize = report.value(5).toLongLong();
    summary.settingsHash = report.value(6).toString();
    summary.settingsSize = report.value(7).toLongLong();
    summary.settingsText = report.value(8).toString();
    return summary;
}

} // namespace

StaffQueries::StaffQueries(Database &database) : database_(database) {}

std::vector<InstallationSummary> StaffQueries::Installations() {
    std::vector<InstallationSummary> list;
    for (const QSqlRecord &row :
         database_.Select(SummarySelect() + QStringLiteral(" ORDER BY i.id")))
        list.push_back(SummaryFromRow(row));
    return list;
}

std::optional<InstallationDetails> StaffQueries::Installation(int32_t id, int sessionLimit) {
    const std::optional<QSqlRecord> row =
        database_.SelectOne(SummarySelect() + QStringLiteral(" WHERE i.id = ?"), {id});
    if (!row)
        return std::nullopt;
    InstallationDetails details;
    details.summary = SummaryFromRow(*row);

    for (const QSqlRecord &contact : database_.Select(
             QStringLiteral("SELECT session_id, received_at, ") + ContactColumnList() +
                 QStringLiteral(" FROM contacts WHERE installation_id = ? ORDER BY id DESC"),
             {id})) {
        ContactVersion version;
        version.sessionId = contact.value(0).toInt();
        version.receivedAt = contact.value(1).toLongLong();
        for (int i = 0; i < kContactFieldCount; ++i)
            version.values[std::size_t(i)] = contact.value(2 + i).toString();
        details.contacts.push_back(std::move(version));
    }

    details.sessionCount =
        database_
            .SelectOne(QStringLiteral("SELECT COUNT(*) FROM sessions WHERE installation_id = ?"),
                       {id})
            ->value(0)
            .toInt();
    for (const QSqlRecord &session : database_.Select(
             QStringLiteral("SELECT id, time_stamp, received_at, client_address, "
                            "last_success_session_id, COALESCE(version, ''), channel, "
                            "COALESCE(update_result, '') FROM sessions WHERE installation_id = ? "
                            "ORDER BY id DESC LIMIT ?"),
             {id, sessionLimit})) {
        SessionSummary summary;
        summary.id = session.value(0).toInt();
        summary.timeStamp = session.value(1).toString();
        summary.receivedAt = session.value(2).toLongLong();
        summary.clientAddress = session.value(3).toString();
        summary.lastSuccessSessionId = session.value(4).toString();
        summary.version = session.value(5).toString();
        summary.channel = session.value(6).toString();
        summary.updateResult = session.value(7).toString();
        for (const QSqlRecord &delivery : database_.Select(
                 QStringLiteral("SELECT p.from_version, p.to_version FROM deliveries d "
                                "JOIN packages p ON p.id = d.package_id WHERE d.session_id = ? "
                                "ORDER BY d.position"),
                 {summary.id}))
            summary.delivered << delivery.value(0).toString() + QStringLiteral(" -> ") +
                                     delivery.value(1).toString();
        details.sessions.push_back(std::move(summary));
    }

    for (const QSqlRecord &report :
         database_.Select(ReportSelect() + QStringLiteral(" WHERE installation_id = ? "
                                                          "ORDER BY id DESC"),
                          {id}))
        details.reports.push_back(ReportFromRow(report));
    return details;
}

std::optional<ReportSummary> StaffQueries::Report(int32_t id) {
    const std::optional<QSqlRecord> row =
        database_.SelectOne(ReportSelect() + QStringLiteral(" WHERE id = ?"), {id});
    if (!row)
        return std::nullopt;
    return ReportFromRow(*row);
}

std::vector<ReportSummary> StaffQueries::LatestReports(int limit) {
    std::vector<ReportSummary> reports;
    for (const QSqlRecord &row :
         database_.Select(ReportSelect() + QStringLiteral(" ORDER BY id DESC LIMIT ?"), {limit}))
        reports.push_back(ReportFromRow(row));
    return reports;
}

std::vector<int32_t> StaffQueries::AwaitingReports() {
    std::vector<int32_t> ids;
    for (const QSqlRecord &row : database_.Select(QStringLiteral(
             "SELECT i.id FROM installations i WHERE i.reports_requested <> 0 AND NOT EXISTS "
             "(SELECT 1 FROM reports r WHERE r.installation_id = i.id "
             " AND r.received_at >= COALESCE(i.reports_requested_at, 0)) ORDER BY i.id")))
        ids.push_back(row.value(0).toInt());
    return ids;
}

std::vector<int64_t> StaffQueries::ExchangeCounts(const std::vector<int64_t> &edges) {
    std::vector<int64_t> counts;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i)
        counts.push_back(
            database_
                .SelectOne(QStringLiteral("SELECT COUNT(*) FROM sessions "
                                          "WHERE received_at >= ? AND received_at < ?"),
                           {qint64(edges[i]), qint64(edges[i + 1])})
                ->value(0)
                .toLongLong());
    return counts;
}

bool StaffQueries::SetReportsRequested(int32_t id, bool requested) {
    // The time of asking stays that of the first request while it is on: reports sent since
    // then answer it.
    return database_.Execute(
               QStringLiteral("UPDATE installations SET reports_requested = ?, "
                              "reports_requested_at = CASE WHEN ? = 0 THEN NULL "
                              "WHEN reports_requested <> 0 THEN reports_requested_at ELSE ? END "
                              "WHERE id = ?"),
               {requested ? 1 : 0, requested ? 1 : 0, QDateTime::currentSecsSinceEpoch(), id}) > 0;
}

} // namespace velmora::server
