#include "support/PostgresCluster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVersionNumber>

#include <pwd.h>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr char kUser[] = "velmora";

} // namespace

QString PostgresCluster::BinDir() {
    QString best;
    QVersionNumber bestVersion;
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    for (const QString &version : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString bin = root.filePath(version + QStringLiteral("/bin"));
        const QVersionNumber number = QVersionNumber::fromString(version);
        if (QFile::exists(bin + QStringLiteral("/initdb")) &&
            QFile::exists(bin + QStringLiteral("/pg_ctl")) && number > bestVersion) {
            best = bin;
            bestVersion = number;
        }
    }
    return best;
}

PostgresCluster::PostgresCluster(bool durable) : bin_(BinDir()) {
    if (bin_.isEmpty())
        throw std::runtime_error("PostgreSQL is not installed (no initdb/pg_ctl in "
                                 "/usr/lib/postgresql/*/bin)");
    if (!folder_.isValid())
        throw std::runtime_error("no temporary folder for PostgreSQL");
    if (geteuid() == 0) {
        // initdb refuses to run as root; the cluster belongs to the postgres account.
        const passwd *account = getpwnam("postgres");
        if (!account)
            throw std::runtime_error("running as root, but there is no postgres account");
        if (chown(QFile::encodeName(folder_.path()).constData(), account->pw_uid,
                  account->pw_gid) != 0)
            throw std::runtime_error("cannot hand the temporary folder to postgres");
        asPostgresUser_ = true;
    }
    const QString data = folder_.path() + QStringLiteral("/data");
    Run(bin_ + QStringLiteral("/initdb"),
        {QStringLiteral("-D"), data, QStringLiteral("-U"), QLatin1String(kUser),
         QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
         QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
        120000);
    QString options =
        QStringLiteral("-c listen_addresses='' -k %1 -c max_connections=300").arg(folder_.path());
    if (!durable)
        options +=
            QStringLiteral(" -c fsync=off -c synchronous_commit=off -c full_page_writes=off");
    else
        options += QStringLiteral(" -c synchronous_commit=off");
    Run(bin_ + QStringLiteral("/pg_ctl"),
        {QStringLiteral("-D"), data, QStringLiteral("-l"), folder_.path() + QStringLiteral("/log"),
         QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"),
         options, QStringLiteral("start")},
        90000);
    running_ = true;
}

PostgresCluster::~PostgresCluster() {
    if (!running_)
        return;
    try {
        Run(bin_ + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), folder_.path() + QStringLiteral("/data"), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
            60000);
    } catch (const std::exception &) {
        // The folder goes anyway; a server left running has lost its files.
    }
}

QString PostgresCluster::Run(const QString &program, const QStringList &arguments, int timeoutMs) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(folder_.path());
    if (asPostgresUser_)
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                  QStringLiteral("--"), program} +
                          arguments);
    else
        process.start(program, arguments);
    const bool finished = process.waitForFinished(timeoutMs);
    const QString output = QString::fromLocal8Bit(process.readAll());
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (!finished)
            process.kill();
        QString log;
        QFile logFile(folder_.path() + QStringLiteral("/log"));
        if (logFile.open(QIODevice::ReadOnly))
            log = QString::fromLocal8Bit(logFile.readAll());
        throw std::runtime_error((QFileInfo(program).fileName() + QStringLiteral(" failed: ") +
                                  output + QStringLiteral("\n") + log)
                                     .toStdString());
    }
    return output;
}

QString PostgresCluster::CreateDatabase(const QString &name) {
    const QString connection = QStringLiteral("postgres-admin-") + name;
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(folder_.path());
        db.setUserName(QLatin1String(kUser));
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(name)))
                error = query.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (!error.isEmpty())
        throw std::runtime_error("cannot create the database " + name.toStdString() + ": " +
                                 error.toStdString());
    return QStringLiteral("postgresql:///%1?host=%2&user=%3")
        .arg(name, folder_.path(), QLatin1String(kUser));
}

PostgresCluster *SharedPostgres(QString *skipReason) {
    if (PostgresCluster::BinDir().isEmpty()) {
        if (skipReason)
            *skipReason = QStringLiteral("PostgreSQL is not installed (Debian: postgresql); "
                                         "scripts/deps installs it");
        return nullptr;
    }
    // Made on first use, stopped when the application object goes at the end of main().
    static PostgresCluster *cluster = [] {
        auto *made = new PostgresCluster();
        qAddPostRoutine([] { delete SharedPostgres(); });
        return made;
    }();
    return cluster;
}
