#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace velmora::server {

struct ThreadConnection;

enum class SqlDialect { Sqlite, Postgres };

// Where the database is: "sqlite:PATH" or "postgresql://user:password@host:port/name?options"
// ("postgres://" too). The host may also be given as the option "host", a folder holding the
// server's Unix socket; the other options go to the client library as they stand
// ("sslmode=require", "connect_timeout=5", ...).
struct DatabaseAddress {
    SqlDialect dialect = SqlDialect::Sqlite;
    QString sqlitePath;
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString name;
    QString options; // "key=value;key=value", as Qt's PostgreSQL driver takes them

    // ServerError for anything else.
    static DatabaseAddress Parse(const QString &url);
    // The address without its password, for messages and the log.
    QString Display() const;
};

// The server's database through Qt Sql: SQLite (WAL, one connection per thread) or PostgreSQL.
// Every thread that calls Connection() gets a connection of its own, opened on first use and
// closed when the Database goes; so the HTTP threads each hold theirs. The object must outlive
// every thread that used it.
class Database {
public:
    // Opens (and for SQLite creates, with its folder) the database on the calling thread and
    // applies the pending migrations. ServerError when it cannot.
    explicit Database(const DatabaseAddress &address);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    SqlDialect Dialect() const { return address_.dialect; }
    const DatabaseAddress &Address() const { return address_; }

    // The calling thread's connection.
    QSqlDatabase Connection();

    // The schema version the database holds (the number of the last migration applied).
    int SchemaVersion();

    // The next value of a sequence (session_ids, installation_ids): a signed 32-bit number,
    // taken outside any transaction, as database sequences are, so a value is never handed out
    // twice, even to several servers, and a failed exchange leaves a gap.
    int32_t NextValue(const char *sequence);

    // One statement with its values bound in order ("?" placeholders), on the calling thread's
    // connection; ServerError with the driver's text when it fails. Execute gives the number of
    // rows changed, Select every row (read whole, so no statement stays open).
    int Execute(const QString &sql, const std::vector<QVariant> &values = {});
    std::vector<QSqlRecord> Select(const QString &sql, const std::vector<QVariant> &values = {});
    std::optional<QSqlRecord> SelectOne(const QString &sql,
                                        const std::vector<QVariant> &values = {});
    // A statement without values and without preparing (schema changes).
    void ExecRaw(const QString &sql);

    // Transactions go through SqlTransaction.
    enum class TransactionStep { Begin, Commit, Rollback };
    void Transaction(TransactionStep step);

    // SQLite takes one writer at a time and lets the others retry after growing sleeps, which
    // gives exchanges long tails under load; the writers of this process therefore queue here
    // instead, and SQLite's own lock is free whenever one of them asks. Empty for PostgreSQL, and
    // inside a transaction of the calling thread (which holds the turn already).
    std::unique_lock<std::mutex> WriterTurn();

private:
    ThreadConnection &Current();
    QSqlQuery &Run(const QString &sql, const std::vector<QVariant> &values);
    void CheckAlive(ThreadConnection &connection);
    void Forget(ThreadConnection &connection);
    void CloseAll();
    void Migrate();
    void Setup(QSqlDatabase &db, const char *statement);

    DatabaseAddress address_;
    uint64_t instance_;
    std::atomic<int> connectionCount_{0};
    std::mutex sqliteWriter_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<ThreadConnection>> connections_;
};

// One transaction on the calling thread's connection: begun by the constructor (on SQLite with
// the write lock taken at once, so two writers wait for each other instead of failing), rolled
// back by the destructor unless Commit() was called.
class SqlTransaction {
public:
    explicit SqlTransaction(Database &database);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

    void Commit();

private:
    Database &database_;
    std::unique_lock<std::mutex> turn_;
    bool open_ = true;
};

} // namespace velmora::server
