#pragma once

#include "server/PackageRecord.h"
#include "server/StaffQueries.h"
#include "server/StaffSessions.h"
#include "server/WebPage.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace velmora::server {

// The staff's pages as HTML, from what the queries found; the caller (StaffPages) gathers the
// data and sends the page. Every value is shown as text (Html), never as markup.

WebPage LoginView(const QString &loginToken, const QString &user, const QString &error);

// A page of a staff member that says what went wrong, with the way back.
WebPage StaffErrorPage(const StaffSession &session, const QString &title, const Html &message,
                       const QString &backHref, const QString &backText);

// The installations table: sortable by any column, searched, a page of it at a time.
struct InstallationList {
    std::vector<InstallationSummary> rows; // the rows of this page
    int matching = 0;                      // rows the search found
    int total = 0;                         // installations in all
    QString search;
    QString sort; // a column key of kInstallationColumns
    bool descending = false;
    int page = 1;
    int pages = 1;
};
// The columns the table can be sorted by, in order.
inline constexpr const char *kInstallationColumns[] = {
    "id", "org", "department", "city", "person", "version", "exchange", "reports"};
WebPage InstallationsView(const StaffSession &session, const InstallationList &list);

WebPage InstallationView(const StaffSession &session, const InstallationDetails &details);

WebPage SettingsView(const StaffSession &session, const ReportSummary &report);

struct PackageList {
    // Live packages along the chain, then the retired ones.
    std::vector<PackageRecord> packages;
    QString notice;
    QString error;
};
WebPage PackagesView(const StaffSession &session, const PackageList &list);

struct Dashboard {
    int installations = 0;
    // Installations by the version of their last exchange, most first.
    std::vector<std::pair<QString, int>> versions;
    // Exchanges of each of the last days, oldest first, with the day's start.
    std::vector<std::pair<int64_t, int64_t>> exchangesPerDay;
    std::vector<InstallationSummary> awaitingReports;
    int reportsRequested = 0;
    std::vector<ReportSummary> latestReports;
    int livePackages = 0;
};
WebPage DashboardView(const StaffSession &session, const Dashboard &dashboard);

// What an installation page says of an installation in one line (for lists of them).
QString InstallationName(const InstallationSummary &installation);

} // namespace velmora::server
