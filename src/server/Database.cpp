#include "server/Database.h"

#include "server/Migrations.h"
#include "server/ServerError.h"
#include "server/ServerLog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <limits>
#include <memory>
#include <unordered_map>

namespace velmora::server {

// One thread's connection to one Database, with the statements it has prepared: preparing costs
// a round trip to PostgreSQL, and an exchange runs the same dozen statements every time.
struct ThreadConnection {
    QString name;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> prepared;
    // Inside a transaction a failed statement fails every further one until the rollback, so a
    // failure says nothing about the connection then.
    bool inTransaction = false;
};

namespace {

std::atomic<uint64_t> nextInstance{1};

// This thread's connections, by Database instance (instance numbers are never reused).
thread_local std::unordered_map<uint64_t, ThreadConnection *> threadConnections;

[[noreturn]] void Fail(const QString &message) {
    throw ServerError(message.toStdString());
}

QString ErrorText(const QSqlError &error) {
    QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

// Serialises the migrations of several servers starting at once on one PostgreSQL database.
constexpr int kMigrationLock = 0x7e1a0;

} // namespace

DatabaseAddress DatabaseAddress::Parse(const QString &url) {
    DatabaseAddress address;
    if (url.startsWith(QLatin1String("sqlite:"))) {
        QString path = url.mid(7);
        if (path.startsWith(QLatin1String("//")))
            path = path.mid(2);
        if (path.isEmpty())
            Fail(QStringLiteral("the address '%1' names no SQLite file").arg(url));
        address.dialect = SqlDialect::Sqlite;
        address.sqlitePath = QDir::cleanPath(QDir::current().absoluteFilePath(path));
        return address;
    }
    if (!url.startsWith(QLatin1String("postgresql://")) &&
        !url.startsWith(QLatin1String("postgres://")))
        Fail(QStringLiteral("'%1' is no database address: expected sqlite:PATH or "
                            "postgresql://user:password@host:port/name")
                 .arg(url));
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        Fail(QStringLiteral("'%1' is no valid PostgreSQL address: %2")
                 .arg(url, parsed.errorString()));
    address.dialect = SqlDialect::Postgres;
    address.host = parsed.host(QUrl::FullyDecoded);
    address.port = parsed.port(-1);
    address.user = parsed.userName(QUrl::FullyDecoded);
    address.password = parsed.password(QUrl::FullyDecoded);
    address.name = parsed.path(QUrl::FullyDecoded).mid(1);
    QStringList options;
    for (const auto &[key, value] : QUrlQuery(parsed).queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("host"))
            address.host = value;
        else if (key == QLatin1String("port"))
            address.port = value.toInt();
        else if (key == QLatin1String("user"))
            address.user = value;
        else if (key == QLatin1String("password"))
            address.password = value;
        else if (key == QLatin1String("dbname"))
            address.name = value;
        else if (key.contains(u';') || value.contains(u';'))
            Fail(QStringLiteral("the option '%1' of '%2' may not hold ';'").arg(key, url));
        else
            options << key + u'=' + value;
    }
    if (address.name.isEmpty())
        Fail(QStringLiteral("the address '%1' names no database").arg(url));
    address.options = options.join(u';');
    return address;
}

QString DatabaseAddress::Display() const {
    if (dialect == SqlDialect::Sqlite)
        return QStringLiteral("sqlite:") + sqlitePath;
    QString text = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        text += user + u'@';
    text += host;
    if (port >= 0)
        text += u':' + QString::number(port);
    return text + u'/' + name;
}

Database::Database(const DatabaseAddress &address)
    : address_(address), instance_(nextInstance.fetch_add(1)) {
    const char *driver = address_.dialect == SqlDialect::Sqlite ? "QSQLITE" : "QPSQL";
    if (!QSqlDatabase::isDriverAvailable(QLatin1String(driver)))
        Fail(QStringLiteral("Qt's %1 driver is not installed (Debian: %2)")
                 .arg(QLatin1String(driver),
                      QLatin1String(address_.dialect == SqlDialect::Sqlite ? "libqt6sql6-sqlite"
                                                                           : "libqt6sql6-psql")));
    if (address_.dialect == SqlDialect::Sqlite) {
        const QString folder = QFileInfo(address_.sqlitePath).absolutePath();
        if (!QDir().mkpath(folder))
            Fail(QStringLiteral("cannot create the folder %1 for the database").arg(folder));
    }
    try {
        Migrate();
    } catch (...) {
        CloseAll();
        throw;
    }
}

Database::~Database() {
    CloseAll();
}

void Database::CloseAll() {
    std::lock_guard lock(mutex_);
    for (std::unique_ptr<ThreadConnection> &connection : connections_) {
        connection->prepared.clear();
        QSqlDatabase::removeDatabase(connection->name);
    }
    connections_.clear();
    threadConnections.erase(instance_);
}

ThreadConnection &Database::Current() {
    const auto found = threadConnections.find(instance_);
    if (found != threadConnections.end())
        return *found->second;

    auto connection = std::make_unique<ThreadConnection>();
    connection->name =
        QStringLiteral("velmora-%1-%2").arg(instance_).arg(connectionCount_.fetch_add(1));
    QSqlDatabase db;
    if (address_.dialect == SqlDialect::Sqlite) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection->name);
        db.setDatabaseName(address_.sqlitePath);
        // Writers queue for the lock instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection->name);
        db.setHostName(address_.host);
        if (address_.port >= 0)
            db.setPort(address_.port);
        db.setUserName(address_.user);
        db.setPassword(address_.password);
        db.setDatabaseName(address_.name);
        db.setConnectOptions(address_.options);
    }
    if (!db.open()) {
        const QString error = ErrorText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection->name);
        Fail(QStringLiteral("cannot open the database %1: %2").arg(address_.Display(), error));
    }
    ThreadConnection *raw = connection.get();
    {
        std::lock_guard lock(mutex_);
        connections_.push_back(std::move(connection));
    }
    threadConnections[instance_] = raw;
    if (address_.dialect == SqlDialect::Sqlite) {
        // WAL lets readers go on while one exchange writes; NORMAL synchronisation keeps the
        // database consistent on a crash and syncs at checkpoints rather than at every commit.
        for (const char *pragma :
             {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"})
            Setup(db, pragma);
    } else {
        // Notices ("already exists, skipping") are no news for a server's log.
        Setup(db, "SET client_min_messages TO warning");
    }
    return *raw;
}

void Database::Setup(QSqlDatabase &db, const char *statement) {
    QSqlQuery query(db);
    if (!query.exec(QLatin1String(statement)))
        Fail(QStringLiteral("cannot set up the database %1: %2")
                 .arg(address_.Display(), ErrorText(query.lastError())));
}

QSqlDatabase Database::Connection() {
    return QSqlDatabase::database(Current().name, false);
}

void Database::Forget(ThreadConnection &connection) {
    connection.prepared.clear();
    threadConnections.erase(instance_);
    const QString name = connection.name;
    std::lock_guard lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if (it->get() == &connection) {
            connections_.erase(it);
            break;
        }
    }
    QSqlDatabase::removeDatabase(name);
}

QSqlQuery &Database::Run(const QString &sql, const std::vector<QVariant> &values) {
    ThreadConnection &connection = Current();
    std::unique_ptr<QSqlQuery> &query = connection.prepared[sql];
    if (!query) {
        auto prepared = std::make_unique<QSqlQuery>(QSqlDatabase::database(connection.name, false));
        prepared->setForwardOnly(true);
        if (!prepared->prepare(sql)) {
            const QString error = ErrorText(prepared->lastError());
            connection.prepared.erase(sql);
            CheckAlive(connection);
            Fail(QStringLiteral("database statement failed: %1 [%2]").arg(error, sql));
        }
        query = std::move(prepared);
    }
    for (std::size_t i = 0; i < values.size(); ++i)
        query->bindValue(int(i), values[i]);
    if (!query->exec()) {
        const QString error = ErrorText(query->lastError());
        query->finish();
        CheckAlive(connection);
        Fail(QStringLiteral("database statement failed: %1 [%2]").arg(error, sql));
    }
    return *query;
}

void Database::CheckAlive(ThreadConnection &connection) {
    // A connection the database server dropped (a restart, say) fails every statement from then
    // on; it is given up, so that the next statement of this thread opens a new one.
    if (connection.inTransaction)
        return;
    QSqlQuery probe(QSqlDatabase::database(connection.name, false));
    if (!probe.exec(QStringLiteral("SELECT 1"))) {
        LogWarning(QStringLiteral("database connection lost; reconnecting: %1")
                       .arg(ErrorText(probe.lastError())));
        probe = QSqlQuery();
        Forget(connection);
    }
}

int Database::Execute(const QString &sql, const std::vector<QVariant> &values) {
    QSqlQuery &query = Run(sql, values);
    const int affected = query.numRowsAffected();
    query.finish();
    return affected;
}

std::vector<QSqlRecord> Database::Select(const QString &sql, const std::vector<QVariant> &values) {
    QSqlQuery &query = Run(sql, values);
    std::vector<QSqlRecord> rows;
    while (query.next())
        rows.push_back(query.record());
    // Finished, so that an SQLite statement holds no lock and a RETURNING statement commits.
    query.finish();
    return rows;
}

std::optional<QSqlRecord> Database::SelectOne(const QString &sql,
                                              const std::vector<QVariant> &values) {
    std::vector<QSqlRecord> rows = Select(sql, values);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

void Database::ExecRaw(const QString &sql) {
    ThreadConnection &connection = Current();
    QSqlQuery query(QSqlDatabase::database(connection.name, false));
    if (!query.exec(sql)) {
        const QString error = ErrorText(query.lastError());
        query = QSqlQuery();
        CheckAlive(connection);
        Fail(QStringLiteral("database statement failed: %1 [%2]").arg(error, sql));
    }
}

std::unique_lock<std::mutex> Database::WriterTurn() {
    if (address_.dialect != SqlDialect::Sqlite || Current().inTransaction)
        return {};
    return std::unique_lock<std::mutex>(sqliteWriter_);
}

int32_t Database::NextValue(const char *sequence) {
    const QString name = QLatin1String(sequence);
    const std::unique_lock<std::mutex> turn = WriterTurn();
    const std::optional<QSqlRecord> row =
        address_.dialect == SqlDialect::Sqlite
            ? SelectOne(
                  QStringLiteral(
                      "UPDATE sequences SET value = value + 1 WHERE name = ? RETURNING value"),
                  {name})
            : SelectOne(QStringLiteral("SELECT nextval(CAST(? AS regclass))"), {name});
    if (!row)
        Fail(QStringLiteral("the database has no sequence %1").arg(name));
    const qint64 value = row->value(0).toLongLong();
    if (value < 1 || value > std::numeric_limits<int32_t>::max())
        Fail(QStringLiteral("the sequence %1 is exhausted").arg(name));
    return int32_t(value);
}

int Database::SchemaVersion() {
    const std::optional<QSqlRecord> row =
        SelectOne(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_migrations"));
    return row ? row->value(0).toInt() : 0;
}

void Database::Migrate() {
    {
        SqlTransaction transaction(*this);
        if (address_.dialect == SqlDialect::Postgres)
            Execute(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kMigrationLock});
        ExecRaw(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_migrations ("
                               " version INTEGER PRIMARY KEY, name TEXT NOT NULL,"
                               " applied_at BIGINT NOT NULL)"));
        transaction.Commit();
    }
    const int known = Migrations().back().number;
    const int current = SchemaVersion();
    if (current > known)
        Fail(QStringLiteral("the database %1 has schema version %2, newer than this server's %3; "
                            "use a newer velmora-server")
                 .arg(address_.Display())
                 .arg(current)
                 .arg(known));
    for (const Migration &migration : Migrations()) {
        if (migration.number <= current)
            continue;
        SqlTransaction transaction(*this);
        if (address_.dialect == SqlDialect::Postgres)
            Execute(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kMigrationLock});
        // Another server may have applied it meanwhile.
        if (SelectOne(QStringLiteral("SELECT 1 FROM schema_migrations WHERE version = ?"),
                      {migration.number}))
            continue;
        for (const MigrationStep &step : migration.steps) {
            if (step.what == MigrationStep::Kind::Sql) {
                ExecRaw(DialectSql(step.text, address_.dialect));
            } else if (address_.dialect == SqlDialect::Sqlite) {
                ExecRaw(QStringLiteral("CREATE TABLE IF NOT EXISTS sequences ("
                                       " name TEXT PRIMARY KEY, value BIGINT NOT NULL)"));
                Execute(QStringLiteral("INSERT INTO sequences (name, value) VALUES (?, 0)"),
                        {QLatin1String(step.text)});
            } else {
                ExecRaw(QStringLiteral("CREATE SEQUENCE %1 AS integer MINVALUE 1 START 1")
                            .arg(QLatin1String(step.text)));
            }
        }
        Execute(QStringLiteral(
                    "INSERT INTO schema_migrations (version, name, applied_at) VALUES (?, ?, ?)"),
                {migration.number, QString::fromUtf8(migration.name),
                 QDateTime::currentSecsSinceEpoch()});
        transaction.Commit();
        LogInfo(QStringLiteral("database %1: migration %2 applied (%3)")
                    .arg(address_.Display())
                    .arg(migration.number)
                    .arg(QString::fromUtf8(migration.name)));
    }
}

void Database::Transaction(TransactionStep step) {
    ThreadConnection &connection = Current();
    switch (step) {
    case TransactionStep::Begin:
        ExecRaw(address_.dialect == SqlDialect::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                                       : QStringLiteral("BEGIN"));
        connection.inTransaction = true;
        break;
    case TransactionStep::Commit:
        // A commit that fails leaves the transaction open; the rollback ends it.
        ExecRaw(QStringLiteral("COMMIT"));
        connection.inTransaction = false;
        break;
    case TransactionStep::Rollback:
        connection.inTransaction = false;
        ExecRaw(QStringLiteral("ROLLBACK"));
        break;
    }
}

SqlTransaction::SqlTransaction(Database &database)
    : database_(database), turn_(database.WriterTurn()) {
    database_.Transaction(Database::TransactionStep::Begin);
}

SqlTransaction::~SqlTransaction() {
    if (!open_)
        return;
    try {
        database_.Transaction(Database::TransactionStep::Rollback);
    } catch (const ServerError &error) {
        LogError(QStringLiteral("rollback failed: %1").arg(QString::fromStdString(error.what())));
    }
}

void SqlTransaction::Commit() {
    database_.Transaction(Database::TransactionStep::Commit);
    open_ = false;
}

} // namespace velmora::server
