#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A PostgreSQL server of a test's own: initdb into a temporary folder, started with pg_ctl,
// listening only on a Unix socket in that folder (no TCP), stopped and removed with the object.
// Run as root (as CI does), the cluster runs as the "postgres" account, which initdb requires.
class PostgresCluster {
public:
    // The folder of the newest installed initdb and pg_ctl (Debian:
    // /usr/lib/postgresql/<version>/bin); empty when PostgreSQL is not installed, the one
    // reason a test may skip.
    static QString BinDir();

    // durable false turns off what makes a commit wait for the disk (fsync, synchronous commit):
    // tests need no crash safety. Raises std::runtime_error, with the server's log, when the
    // cluster cannot be made or started.
    explicit PostgresCluster(bool durable = false);
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster &) = delete;
    PostgresCluster &operator=(const PostgresCluster &) = delete;

    // Creates an empty database and returns its address for velmora-server
    // ("postgresql:///NAME?host=SOCKETFOLDER&user=velmora").
    QString CreateDatabase(const QString &name);

    QString SocketFolder() const { return folder_.path(); }

private:
    QString Run(const QString &program, const QStringList &arguments, int timeoutMs);

    QString bin_;
    QTemporaryDir folder_;
    bool asPostgresUser_ = false;
    bool running_ = false;
};

// The cluster the tests of one program share, started on first use and stopped at exit; nullptr
// (with the reason in skipReason) when PostgreSQL is not installed.
PostgresCluster *SharedPostgres(QString *skipReason = nullptr);
