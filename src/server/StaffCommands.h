#pragma once

#include "server/ServerConfig.h"

#include <QString>
#include <QStringList>

#include <iosfwd>

namespace velmora::server {

// The staff's commands on the command line. Each returns the exit status (0 done, 1 failed,
// 2 used wrongly) after writing its result to out and its complaint to err.
class StaffCommands {
public:
    // in gives add-staff its password: asked with echo off when terminal, else one line of it.
    StaffCommands(const ServerConfig &config, std::ostream &out, std::ostream &err,
                  std::istream &in, bool terminal);

    int Keygen(const QStringList &args);
    int PublicKey(const QStringList &args);
    int Publish(const QStringList &args);
    int Retire(const QStringList &args);
    int Installations(const QStringList &args);
    int Installation(const QStringList &args);
    int RequestReports(const QStringList &args);
    int ExportContacts(const QStringList &args);
    int AddStaff(const QStringList &args);

private:
    int Usage(const char *synopsis);
    void Print(const QString &text);

    const ServerConfig &config_;
    std::ostream &out_;
    std::ostream &err_;
    std::istream &in_;
    bool terminal_;
};

// Writes the latest contact data of every installation to path as CSV (RFC 4180: UTF-8, commas,
// CR LF, quotes where needed). A value that a spreadsheet would run as a formula gets a leading
// apostrophe. The file is replaced as a whole or not at all; ServerError when it cannot be.
// Returns the number of installations written.
class StaffQueries;
int WriteContactsCsv(StaffQueries &queries, const QString &path);

} // namespace velmora::server
