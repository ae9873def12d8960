#pragma once

#include "server/ContactFields.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora::server {

class Database;

// What the database knows of an installation when an exchange starts.
struct InstallationState {
    int32_t id = 0;
    bool reportsRequested = false;
};

// An error report as received: the stored files by content hash, and the settings as text.
struct ReceivedReport {
    QString logHash;
    int64_t logSize = 0;
    QString settingsHash;
    int64_t settingsSize = 0;
    // The settings file descrambled, "key=value" lines; empty when there was none or it could
    // not be read.
    QString settingsText;
};

// One accepted exchange, as it is recorded.
struct ExchangeRecord {
    int32_t sessionId = 0;
    int32_t installationId = 0;
    bool newInstallation = false;
    QString appName;
    // The request's sessionTimeStamp, exactly as sent.
    QString timeStamp;
    QString clientAddress;
    // The request's lastSuccessSessionId, exactly as sent.
    QString lastSuccessSessionId;
    // The reported version; none when the request had no update section.
    std::optional<QString> version;
    // "online" (the exchange endpoint) or "form" (a file uploaded through the web form).
    QString channel;
    // "hasUpdates", "noUpdatesNeeded", "unknownVersion", "unavailable", or empty.
    QString updateResult;
    // The packages delivered, in order.
    std::vector<int> delivered;
    std::optional<ContactValues> contacts;
    std::optional<ReceivedReport> report;
    int64_t receivedAt = 0;
};

// The database side of the exchange.
class ExchangeStore {
public:
    explicit ExchangeStore(Database &database);

    // The installation with this number, or nothing when the server never issued it.
    std::optional<InstallationState> Installation(int32_t id);

    // Records the exchange (a new installation, the session, what was delivered, contact data,
    // the report) in one transaction: ServerError leaves no row of it behind.
    void Record(const ExchangeRecord &exchange);

private:
    Database &database_;
};

} // namespace velmora::server
