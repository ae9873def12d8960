#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace velmora::server {

// Everything the server is told: the configuration file "velmora-server.ini" with the command
// line's options applied over it. Paths are absolute once the configuration is resolved.
struct ServerConfig {
    // The data folder: the SQLite database and the files folder live here unless told otherwise.
    QString dataDir;
    // "sqlite:PATH" or "postgresql://user:password@host:port/name?options"; empty: the SQLite
    // file "velmora.sqlite" in the data folder.
    QString database;
    // Packages and received files, under their content hashes; empty: "files" in the data
    // folder. Several servers of one database share it (a shared mount).
    QString filesDir;
    // The secret key that signs published packages; empty: "update-signing.key" in the data
    // folder. Only publishing reads it.
    QString signingKeyFile;

    QString listenHost = QStringLiteral("127.0.0.1");
    int listenPort = 8080;
    // Threads serving connections, each with its own database connection.
    int workers = 16;

    // The public addresses of the exchange and of the web form, as clients reach them (behind a
    // proxy they differ from the listen address); empty: derived from the listen address.
    QString syncUrl;
    QString formUrl;

    // Upper bounds of what the server reads: a posted request packet, a published package, and
    // an answer packet (the packages of one answer; a longer chain is delivered over several
    // exchanges).
    int64_t maxRequestBytes = int64_t(256) << 20;
    int64_t maxPackageBytes = int64_t(512) << 20;
    int64_t maxAnswerBytes = int64_t(1536) << 20;

    // The application names the exchange accepts in "appName".
    QStringList appNames = {QStringLiteral("velmora_1_1")};

    QString DatabaseUrl() const;
    QString FilesFolder() const;
    QString SigningKeyFile() const;
    QString PublicSyncUrl() const;
    QString PublicFormUrl() const;
    // The staff pages beside the web form ("/staff/" in place of its "/form").
    QString PublicStaffUrl() const;
    // The folder for the server's temporary files (uploads, answers, staged files): inside the
    // files folder, so that a finished file moves into place by a rename.
    QString TempFolder() const;
};

// Options given on the command line before the command; each one overrides the file.
struct ConfigOverrides {
    std::optional<QString> configFile;
    std::optional<QString> dataDir;
    std::optional<QString> database;
    std::optional<QString> listen;
    std::optional<QString> signingKeyFile;
};

// The configuration: defaults, then the file (--config FILE, which must exist, or else
// "velmora-server.ini" in the data folder when there is one), then the overrides. Relative paths
// in the file count from the file's folder, those of the command line from the working folder.
// Raises ServerError naming the file and line of anything it cannot use.
ServerConfig LoadConfig(const ConfigOverrides &overrides);

// "1048576", "64K", "256M", "1G" (also "KiB", "MB", ...: binary multiples); ServerError otherwise.
int64_t ParseSize(const QString &text);
// "HOST:PORT" or "[IPv6]:PORT" (port 0: any free port); ServerError otherwise.
void ParseListen(const QString &text, QString &host, int &port);

} // namespace velmora::server
