#include "server/StaffCommands.h"

#include "server/PasswordInput.h"
#include "server/ServerContext.h"
#include "server/ServerError.h"
#include "server/SigningKey.h"
#include "server/StaffAccounts.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>

#include <ostream>
#include <vector>

namespace velmora::server {

namespace {

QString TimeText(int64_t seconds) {
    if (seconds <= 0)
        return QStringLiteral("never");
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString SizeText(int64_t bytes) {
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString Targets(int updateTime) {
    switch (updateTime) {
    case 0:
        return QStringLiteral("the launcher");
    case 1:
        return QStringLiteral("either program");
    default:
        return QStringLiteral("the main program");
    }
}

// Columns padded to their widest cell; the last column is not padded.
QString Table(const QStringList &headings, const std::vector<QStringList> &rows) {
    std::vector<qsizetype> widths;
    for (const QString &heading : headings)
        widths.push_back(heading.size());
    for (const QStringList &row : rows)
        for (qsizetype i = 0; i < row.size() && i < qsizetype(widths.size()); ++i)
            widths[std::size_t(i)] = std::max(widths[std::size_t(i)], row[i].size());
    const auto line = [&](const QStringList &cells) {
        QString text;
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const bool last = i + 1 == cells.size();
            text += last ? cells[i]
                         : cells[i].leftJustified(widths[std::size_t(i)]) + QStringLiteral("  ");
        }
        return text.trimmed() + u'\n';
    };
    QString text = line(headings);
    for (const QStringList &row : rows)
        text += line(row);
    return text;
}

bool ParseId(const QString &text, int32_t &id) {
    bool ok = false;
    id = text.toInt(&ok);
    return ok && id > 0;
}

// A value a spreadsheet would take for a formula ("=...", "@...", "+cmd|..." and the like) is
// kept as text with a leading apostrophe. A telephone number such as "+7 (495) 123-45-67" is
// left as it is.
QString CsvCell(const QString &value) {
    QString cell = value;
    if (!cell.isEmpty()) {
        const QChar first = cell.front();
        bool formula = first == u'=' || first == u'@' || first == u'\t' || first == u'\r';
        if (first == u'+' || first == u'-') {
            for (const QChar c : cell.mid(1))
                if (!c.isDigit() && !QStringLiteral(" ()-.").contains(c))
                    formula = true;
        }
        if (formula)
            cell.prepend(u'\'');
    }
    if (cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\n') || cell.contains(u'\r'))
        cell = u'"' + cell.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return cell;
}

} // namespace

int WriteContactsCsv(StaffQueries &queries, const QString &path) {
    QStringList header = {QStringLiteral("id")};
    for (const ContactField &field : kContactFields)
        header << QLatin1String(field.heading);
    header << QStringLiteral("version") << QStringLiteral("last exchange")
           << QStringLiteral("reports requested");
    QString text = header.join(u',') + QStringLiteral("\r\n");
    const std::vector<InstallationSummary> installations = queries.Installations();
    for (const InstallationSummary &installation : installations) {
        QStringList cells = {QString::number(installation.id)};
        for (const QString &value : installation.contacts)
            cells << CsvCell(value);
        cells << CsvCell(installation.version)
              << (installation.lastExchange ? TimeText(installation.lastExchange) : QString())
              << (installation.reportsRequested ? QStringLiteral("yes") : QStringLiteral("no"));
        text += cells.join(u',') + QStringLiteral("\r\n");
    }
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ServerError(
            QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
    return int(installations.size());
}

StaffCommands::StaffCommands(const ServerConfig &config, std::ostream &out, std::ostream &err,
                             std::istream &in, bool terminal)
    : config_(config), out_(out), err_(err), in_(in), terminal_(terminal) {}

int StaffCommands::Usage(const char *synopsis) {
    err_ << "usage: velmora-server [options] " << synopsis << '\n';
    return 2;
}

void StaffCommands::Print(const QString &text) {
    out_ << text.toStdString();
    out_.flush();
}

int StaffCommands::Keygen(const QStringList &args) {
    const bool replace = args == QStringList{QStringLiteral("--force")};
    if (!args.isEmpty() && !replace)
        return Usage("keygen [--force]");
    const QString path = config_.SigningKeyFile();
    const bool existed = QFileInfo::exists(path);
    const SigningKey key = SigningKey::Generate(path, replace);
    // The public key alone on standard output, so that a script can take it; the rest is said
    // beside it.
    Print(key.PublicKeyText() + u'\n');
    err_ << "velmora-server: the signing key is in " << path.toStdString()
         << " (readable by you only): keep it secret and keep a copy in a safe place.\n"
         << "Build the programs with the public key above:\n  cmake -DVELMORA_UPDATE_PUBLIC_KEY="
         << key.PublicKeyText().toStdString() << " ...\n";
    if (existed)
        err_ << "The old key is gone: programs built with its public key refuse every package "
                "published from now on. Packages published before keep their old signatures.\n";
    return 0;
}

int StaffCommands::PublicKey(const QStringList &args) {
    if (!args.isEmpty())
        return Usage("public-key");
    Print(SigningKey::Load(config_.SigningKeyFile()).PublicKeyText() + u'\n');
    return 0;
}

int StaffCommands::Publish(const QStringList &args) {
    if (args.size() != 1)
        return Usage("publish PACKAGE.zip");
    ServerContext context(config_);
    const PackageRecord package = context.Packages().Publish(args[0]);
    Print(QStringLiteral("published package %1: version %2 -> %3, installed by %4, %5\n")
              .arg(package.id)
              .arg(package.fromVersion, package.toVersion, Targets(package.updateTime),
                   SizeText(package.size)));
    return 0;
}

int StaffCommands::Retire(const QStringList &args) {
    if (args.size() != 1)
        return Usage("retire VERSION");
    ServerContext context(config_);
    for (const PackageRecord &package : context.Packages().Retire(args[0]))
        Print(QStringLiteral("retired package %1: version %2 -> %3\n")
                  .arg(package.id)
                  .arg(package.fromVersion, package.toVersion));
    return 0;
}

int StaffCommands::Installations(const QStringList &args) {
    if (!args.isEmpty())
        return Usage("installations");
    ServerContext context(config_);
    std::vector<QStringList> rows;
    for (const InstallationSummary &installation : context.Staff().Installations())
        rows.push_back({QString::number(installation.id), installation.contacts[0],
                        installation.contacts[4], installation.version,
                        TimeText(installation.lastExchange)});
    Print(Table({QStringLiteral("id"), QStringLiteral("organisation"), QStringLiteral("city"),
                 QStringLiteral("version"), QStringLiteral("last exchange")},
                rows));
    Print(QStringLiteral("%1 installation(s)\n").arg(rows.size()));
    return 0;
}

int StaffCommands::Installation(const QStringList &args) {
    int32_t id = 0;
    if (args.size() != 1 || !ParseId(args[0], id))
        return Usage("installation ID");
    ServerContext context(config_);
    const std::optional<InstallationDetails> details = context.Staff().Installation(id);
    if (!details) {
        err_ << "velmora-server: there is no installation " << id << '\n';
        return 1;
    }
    const InstallationSummary &summary = details->summary;
    QString text = QStringLiteral("installation %1 (%2), registered %3\n")
                       .arg(summary.id)
                       .arg(summary.appName, TimeText(summary.registeredAt));
    text += QStringLiteral("version %1, last exchange %2, error reports requested: %3\n")
                .arg(summary.version.isEmpty() ? QStringLiteral("unknown") : summary.version,
                     TimeText(summary.lastExchange),
                     summary.reportsRequested ? QStringLiteral("yes") : QStringLiteral("no"));
    if (details->contacts.empty())
        text += QStringLiteral("\nno contact data received\n");
    for (std::size_t v = 0; v < details->contacts.size(); ++v) {
        const ContactVersion &version = details->contacts[v];
        text += QStringLiteral("\n%1 (received %2, session %3):\n")
                    .arg(v == 0 ? QStringLiteral("contact data")
                                : QStringLiteral("earlier contact data"),
                         TimeText(version.receivedAt))
                    .arg(version.sessionId);
        for (std::size_t i = 0; i < kContactFields.size(); ++i)
            text += QStringLiteral("  %1: %2\n")
                        .arg(QString::fromLatin1(kContactFields[i].heading).leftJustified(16),
                             version.values[i]);
    }
    text += QStringLiteral("\nsessions: %1 in all").arg(details->sessionCount);
    if (details->sessionCount > int(details->sessions.size()))
        text += QStringLiteral(", the latest %1").arg(details->sessions.size());
    text += u'\n';
    std::vector<QStringList> sessions;
    for (const SessionSummary &session : details->sessions)
        sessions.push_back({QString::number(session.id), TimeText(session.receivedAt),
                            session.timeStamp, session.clientAddress, session.lastSuccessSessionId,
                            session.version, session.channel, session.updateResult,
                            session.delivered.join(QStringLiteral(", "))});
    if (!sessions.empty())
        text += Table(
            {QStringLiteral("session"), QStringLiteral("received"), QStringLiteral("time stamp"),
             QStringLiteral("client"), QStringLiteral("last success"), QStringLiteral("version"),
             QStringLiteral("channel"), QStringLiteral("update"), QStringLiteral("delivered")},
            sessions);
    text += QStringLiteral("\nerror reports: %1\n").arg(details->reports.size());
    for (const ReportSummary &report : details->reports) {
        text += QStringLiteral("report %1 (received %2, session %3)\n")
                    .arg(report.id)
                    .arg(TimeText(report.receivedAt))
                    .arg(report.sessionId);
        text += report.logHash.isEmpty()
                    ? QStringLiteral("  log.txt: not sent\n")
                    : QStringLiteral("  log.txt: %1, %2\n")
                          .arg(SizeText(report.logSize), context.Files().PathOf(report.logHash));
        text += report.settingsHash.isEmpty()
                    ? QStringLiteral("  sini.dat: not sent\n")
                    : QStringLiteral("  sini.dat: %1, %2\n")
                          .arg(SizeText(report.settingsSize),
                               context.Files().PathOf(report.settingsHash));
        if (!report.settingsText.isEmpty()) {
            text += QStringLiteral("  settings:\n");
            for (const QString &line : report.settingsText.split(u'\n', Qt::SkipEmptyParts))
                text += QStringLiteral("    ") + line + u'\n';
        }
    }
    Print(text);
    return 0;
}

int StaffCommands::RequestReports(const QStringList &args) {
    int32_t id = 0;
    if (args.size() != 2 || !ParseId(args[0], id) ||
        (args[1] != QLatin1String("on") && args[1] != QLatin1String("off")))
        return Usage("request-reports ID on|off");
    const bool on = args[1] == QLatin1String("on");
    ServerContext context(config_);
    if (!context.Staff().SetReportsRequested(id, on)) {
        err_ << "velmora-server: there is no installation " << id << '\n';
        return 1;
    }
    Print(on ? QStringLiteral(
                   "installation %1 is asked for error reports from its next exchange on\n")
                   .arg(id)
             : QStringLiteral("installation %1 is no longer asked for error reports\n").arg(id));
    return 0;
}

int StaffCommands::ExportContacts(const QStringList &args) {
    if (args.size() != 1)
        return Usage("export-contacts FILE.csv");
    ServerContext context(config_);
    const int count = WriteContactsCsv(context.Staff(), args[0]);
    Print(QStringLiteral("contact data of %1 installation(s) written to %2\n")
              .arg(count)
              .arg(args[0]));
    return 0;
}

int StaffCommands::AddStaff(const QStringList &args) {
    if (args.size() != 1)
        return Usage("add-staff NAME");
    const QString &name = args[0];
    if (const std::optional<QString> problem = StaffAccounts::NameProblem(name))
        throw ServerError(problem->toStdString());
    // The database first: a wrong --database is said before anyone types a password.
    ServerContext context(config_);
    const std::optional<QString> password = ReadPassword(in_, err_, terminal_, name);
    if (!password)
        throw ServerError(terminal_ ? "no password given; nothing was changed"
                                    : "no password on standard input; nothing was changed");
    StaffAccounts accounts(context.Db());
    if (accounts.SetPassword(name, *password))
        Print(QStringLiteral("staff account %1 created; it logs in at %2\n")
                  .arg(name, config_.PublicStaffUrl() + QStringLiteral("login")));
    else
        Print(QStringLiteral("staff account %1 has a new password; its sessions have ended\n")
                  .arg(name));
    return 0;
}

} // namespace velmora::server
