#include "server/Migrations.h"

namespace velmora::server {

namespace {

MigrationStep Sql(const char *text) {
    return {MigrationStep::Kind::Sql, text};
}

MigrationStep Sequence(const char *name) {
    return {MigrationStep::Kind::Sequence, name};
}

} // namespace

const std::vector<Migration> &Migrations() {
    // Times are seconds since 1970 (UTC). Texts are UTF-8. The installation and session numbers
    // come from sequences, so that several servers never hand out one twice and an exchange knows
    // its number before it writes its answer.
    static const std::vector<Migration> migrations = {
        {1,
         "installations, sessions, contact data, error reports, packages",
         {
             Sequence("installation_ids"),
             Sequence("session_ids"),
             Sql("CREATE TABLE installations ("
                 " id INTEGER PRIMARY KEY,"
                 " app_name TEXT NOT NULL,"
                 " registered_at BIGINT NOT NULL,"
                 " reports_requested INTEGER NOT NULL DEFAULT 0)"),
             Sql("CREATE TABLE sessions ("
                 " id INTEGER PRIMARY KEY,"
                 " installation_id INTEGER NOT NULL REFERENCES installations(id),"
                 " time_stamp TEXT NOT NULL,"
                 " received_at BIGINT NOT NULL,"
                 " client_address TEXT NOT NULL,"
                 " last_success_session_id TEXT NOT NULL,"
                 " version TEXT,"
                 " channel TEXT NOT NULL,"
                 " update_result TEXT)"),
             Sql("CREATE INDEX sessions_by_installation ON sessions(installation_id, id)"),
             Sql("CREATE TABLE packages ("
                 " id {autoid},"
                 " from_version TEXT NOT NULL,"
                 " to_version TEXT NOT NULL,"
                 " update_time INTEGER NOT NULL,"
                 " file_name TEXT NOT NULL,"
                 " content_hash TEXT NOT NULL,"
                 " size BIGINT NOT NULL,"
                 " published_at BIGINT NOT NULL,"
                 " retired_at BIGINT)"),
             // At most one live package leaves a version: the chain never forks, even when two
             // staff members publish at once.
             Sql("CREATE UNIQUE INDEX packages_live_from ON packages(from_version)"
                 " WHERE retired_at IS NULL"),
             Sql("CREATE TABLE deliveries ("
                 " session_id INTEGER NOT NULL REFERENCES sessions(id),"
                 " position INTEGER NOT NULL,"
                 " package_id INTEGER NOT NULL REFERENCES packages(id),"
                 " PRIMARY KEY (session_id, position))"),
             Sql("CREATE TABLE contacts ("
                 " id {autoid},"
                 " installation_id INTEGER NOT NULL REFERENCES installations(id),"
                 " session_id INTEGER NOT NULL REFERENCES sessions(id),"
                 " received_at BIGINT NOT NULL,"
                 " lpu_name TEXT NOT NULL,"
                 " department TEXT NOT NULL,"
                 " country TEXT NOT NULL,"
                 " region TEXT NOT NULL,"
                 " city TEXT NOT NULL,"
                 " street TEXT NOT NULL,"
                 " building_number TEXT NOT NULL,"
                 " building TEXT NOT NULL,"
                 " telephone TEXT NOT NULL,"
                 " fax TEXT NOT NULL,"
                 " email TEXT NOT NULL,"
                 " contact_person TEXT NOT NULL)"),
             Sql("CREATE INDEX contacts_by_installation ON contacts(installation_id, id)"),
             Sql("CREATE TABLE reports ("
                 " id {autoid},"
                 " installation_id INTEGER NOT NULL REFERENCES installations(id),"
                 " session_id INTEGER NOT NULL REFERENCES sessions(id),"
                 " received_at BIGINT NOT NULL,"
                 " log_hash TEXT,"
                 " log_size BIGINT,"
                 " settings_hash TEXT,"
                 " settings_size BIGINT,"
                 " settings_text TEXT)"),
             Sql("CREATE INDEX reports_by_installation ON reports(installation_id, id)"),
         }},
        {2,
         "staff accounts, their sessions and failed logins; when reports were asked for",
         {
             // Passwords as libsodium's self-describing Argon2id strings.
             Sql("CREATE TABLE staff_accounts ("
                 " id {autoid},"
                 " name TEXT NOT NULL UNIQUE,"
                 " password_hash TEXT NOT NULL,"
                 " created_at BIGINT NOT NULL,"
                 " password_changed_at BIGINT NOT NULL)"),
             // A session is found by the SHA-256 of its cookie, so the table gives nobody a
             // cookie that works.
             Sql("CREATE TABLE staff_sessions ("
                 " token_hash TEXT PRIMARY KEY,"
                 " account_id INTEGER NOT NULL REFERENCES staff_accounts(id),"
                 " csrf_token TEXT NOT NULL,"
                 " client_address TEXT NOT NULL,"
                 " created_at BIGINT NOT NULL,"
                 " last_seen BIGINT NOT NULL)"),
             Sql("CREATE INDEX staff_sessions_by_account ON staff_sessions(account_id)"),
             // Login attempts since the last success, per client address.
             Sql("CREATE TABLE login_attempts ("
                 " client_address TEXT PRIMARY KEY,"
                 " attempts INTEGER NOT NULL,"
                 " last_attempt BIGINT NOT NULL,"
                 " blocked_until BIGINT NOT NULL)"),
             Sql("ALTER TABLE installations ADD COLUMN reports_requested_at BIGINT"),
             // The dashboard counts exchanges per day.
             Sql("CREATE INDEX sessions_by_time ON sessions(received_at)"),
         }},
        {3,
         "signatures of packages",
         {
             // The vendor's signature over the package's bytes, a file of the files folder like
             // the package; empty for a package published before packages were signed.
             Sql("ALTER TABLE packages ADD COLUMN signature_hash TEXT"),
         }},
    };
    return migrations;
}

QString DialectSql(const char *text, SqlDialect dialect) {
    QString sql = QString::fromUtf8(text);
    sql.replace(QLatin1String("{autoid}"),
                dialect == SqlDialect::Sqlite
                    ? QLatin1String("INTEGER PRIMARY KEY")
                    : QLatin1String("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    return sql;
}

} // namespace velmora::server
