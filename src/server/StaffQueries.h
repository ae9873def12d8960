#pragma once

#include "server/ContactFields.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora::server {

class Database;

// One line of the list of installations.
struct InstallationSummary {
    int32_t id = 0;
    // The latest contact data (empty before any arrived).
    ContactValues contacts;
    // The version of the last exchange that reported one.
    QString version;
    // Seconds since 1970 (UTC) of the last exchange; 0 before the first.
    int64_t lastExchange = 0;
    bool reportsRequested = false;
    int64_t registeredAt = 0;
    QString appName;
};

struct ContactVersion {
    int32_t sessionId = 0;
    int64_t receivedAt = 0;
    ContactValues values;
};

struct SessionSummary {
    int32_t id = 0;
    QString timeStamp;
    int64_t receivedAt = 0;
    QString clientAddress;
    QString lastSuccessSessionId;
    QString version;
    QString channel;
    QString updateResult;
    // The delivered packages as "from -> to".
    QStringList delivered;
};

struct ReportSummary {
    int32_t id = 0;
    int32_t installationId = 0;
    int32_t sessionId = 0;
    int64_t receivedAt = 0;
    QString logHash;
    int64_t logSize = 0;
    QString settingsHash;
    int64_t settingsSize = 0;
    QString settingsText;
};

struct InstallationDetails {
    InstallationSummary summary;
    int sessionCount = 0;
    // Newest first.
    std::vector<ContactVersion> contacts;
    std::vector<SessionSummary> sessions;
    std::vector<ReportSummary> reports;
};

// What the staff read and change: the command line now, the staff pages as well.
class StaffQueries {
public:
    explicit StaffQueries(Database &database);

    // Every installation, by number.
    std::vector<InstallationSummary> Installations();
    // One installation with its contact data history, its latest sessions (at most
    // sessionLimit) and its reports; nothing when there is no such installation.
    std::optional<InstallationDetails> Installation(int32_t id, int sessionLimit = 20);
    // Whether the installation is asked for error reports from its next exchange on; false when
    // there is no such installation.
    bool SetReportsRequested(int32_t id, bool requested);

    // One error report; nothing when there is no such report.
    std::optional<ReportSummary> Report(int32_t id);
    // The latest error reports of every installation, newest first.
    std::vector<ReportSummary> LatestReports(int limit);
    // The installations asked for error reports that have sent none since they were asked.
    std::vector<int32_t> AwaitingReports();
    // The number of exchanges in each span [edges[i], edges[i + 1]) of seconds since 1970.
    std::vector<int64_t> ExchangeCounts(const std::vector<int64_t> &edges);

private:
    Database &database_;
};

} // namespace velmora::server
