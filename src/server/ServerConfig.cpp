#include "server/ServerConfig.h"

#include "server/ServerError.h"
#include "server/SigningKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <limits>

namespace velmora::server {

namespace {

constexpr char kConfigName[] = "velmora-server.ini";
constexpr char kSqliteName[] = "velmora.sqlite";
// A packet describes its sizes in 32 bits; an answer leaves room for its XML.
constexpr int64_t kPacketCeiling = std::numeric_limits<int32_t>::max() - (int64_t(16) << 20);

[[noreturn]] void Fail(const QString &message) {
    throw ServerError(message.toStdString());
}

QString Absolute(const QString &path, const QString &base) {
    return QDir::cleanPath(QDir(base).absoluteFilePath(path));
}

// "sqlite:PATH" with a relative PATH made absolute against base; other addresses unchanged.
QString AbsoluteDatabase(const QString &url, const QString &base) {
    if (!url.startsWith(QLatin1String("sqlite:")))
        return url;
    const QString path = url.mid(7);
    return path.isEmpty() ? url : QStringLiteral("sqlite:") + Absolute(path, base);
}

int ParseCount(const QString &text, int low, int high) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        Fail(QStringLiteral("'%1' is not a whole number from %2 to %3")
                 .arg(text)
                 .arg(low)
                 .arg(high));
    return value;
}

void ApplyFile(ServerConfig &config, const QString &fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read the configuration file %1: %2")
                 .arg(fileName, file.errorString()));
    // A configuration file is a few lines; anything larger is not one.
    const QByteArray bytes = file.read(1 << 20);
    const QString base = QFileInfo(fileName).absolutePath();
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';') ||
            (line.startsWith(u'[') && line.endsWith(u']')))
            continue;
        const QString where = QStringLiteral("%1, line %2: ").arg(fileName).arg(i + 1);
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            Fail(where + QStringLiteral("expected 'key = value'"));
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        try {
            if (key == QLatin1String("data")) {
                config.dataDir = Absolute(value, base);
            } else if (key == QLatin1String("database")) {
                config.database = AbsoluteDatabase(value, base);
            } else if (key == QLatin1String("files")) {
                config.filesDir = Absolute(value, base);
            } else if (key == QLatin1String("signing_key")) {
                config.signingKeyFile = Absolute(value, base);
            } else if (key == QLatin1String("listen")) {
                ParseListen(value, config.listenHost, config.listenPort);
            } else if (key == QLatin1String("workers")) {
                config.workers = ParseCount(value, 1, 256);
            } else if (key == QLatin1String("sync_url")) {
                config.syncUrl = value;
            } else if (key == QLatin1String("form_url")) {
                config.formUrl = value;
            } else if (key == QLatin1String("max_request_size")) {
                config.maxRequestBytes = ParseSize(value);
            } else if (key == QLatin1String("max_package_size")) {
                config.maxPackageBytes = ParseSize(value);
            } else if (key == QLatin1String("max_answer_size")) {
                config.maxAnswerBytes = ParseSize(value);
            } else if (key == QLatin1String("app_names")) {
                config.appNames = value.split(u',', Qt::SkipEmptyParts);
                for (QString &name : config.appNames)
                    name = name.trimmed();
            } else {
                Fail(QStringLiteral("unknown key '%1'").arg(key));
            }
        } catch (const ServerError &error) {
            Fail(where + QString::fromStdString(error.what()));
        }
    }
}

void Check(const ServerConfig &config) {
    if (config.maxRequestBytes < 4096 || config.maxRequestBytes > kPacketCeiling)
        Fail(QStringLiteral("max_request_size must lie between 4K and %1 bytes")
                 .arg(kPacketCeiling));
    if (config.maxAnswerBytes > kPacketCeiling)
        Fail(QStringLiteral("max_answer_size must not exceed %1 bytes").arg(kPacketCeiling));
    if (config.maxPackageBytes < 1 || config.maxPackageBytes > config.maxAnswerBytes)
        Fail(QStringLiteral("max_package_size must be positive and not above max_answer_size"));
    if (config.appNames.isEmpty())
        Fail(QStringLiteral("app_names names no application"));
}

QString HostForUrl(const QString &host) {
    // A server listening on every address is reached under some name of its own; the loopback
    // address at least works on the machine itself.
    if (host == QLatin1String("0.0.0.0") || host.isEmpty())
        return QStringLiteral("127.0.0.1");
    if (host == QLatin1String("::"))
        return QStringLiteral("[::1]");
    return host.contains(u':') ? u'[' + host + u']' : host;
}

} // namespace

QString ServerConfig::DatabaseUrl() const {
    return database.isEmpty()
               ? QStringLiteral("sqlite:") + dataDir + u'/' + QLatin1String(kSqliteName)
               : database;
}

QString ServerConfig::FilesFolder() const {
    return filesDir.isEmpty() ? dataDir + QStringLiteral("/files") : filesDir;
}

QString ServerConfig::SigningKeyFile() const {
    return signingKeyFile.isEmpty() ? dataDir + u'/' + QLatin1String(SigningKey::kFileName)
                                    : signingKeyFile;
}

QString ServerConfig::TempFolder() const {
    return FilesFolder() + QStringLiteral("/tmp");
}

QString ServerConfig::PublicSyncUrl() const {
    return syncUrl.isEmpty()
               ? QStringLiteral("http://%1:%2/sync").arg(HostForUrl(listenHost)).arg(listenPort)
               : syncUrl;
}

QString ServerConfig::PublicFormUrl() const {
    return formUrl.isEmpty()
               ? QStringLiteral("http://%1:%2/form").arg(HostForUrl(listenHost)).arg(listenPort)
               : formUrl;
}

QString ServerConfig::PublicStaffUrl() const {
    const QString form = PublicFormUrl();
    if (form.endsWith(QLatin1String("/form")))
        return form.chopped(5) + QStringLiteral("/staff/");
    return QStringLiteral("http://%1:%2/staff/").arg(HostForUrl(listenHost)).arg(listenPort);
}

int64_t ParseSize(const QString &text) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,15})\\s*(?:([KMG])(?:i?B)?|B)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        Fail(QStringLiteral("'%1' is not a size (bytes, or a number with K, M or G)").arg(text));
    int64_t value = match.captured(1).toLongLong();
    const QString unit = match.captured(2).toUpper();
    const int shift = unit == QLatin1String("K")   ? 10
                      : unit == QLatin1String("M") ? 20
                      : unit == QLatin1String("G") ? 30
                                                   : 0;
    if (value > (std::numeric_limits<int64_t>::max() >> shift))
        Fail(QStringLiteral("'%1' is too large").arg(text));
    return value << shift;
}

void ParseListen(const QString &text, QString &host, int &port) {
    static const QRegularExpression pattern(
        QStringLiteral("^(?:\\[([0-9A-Fa-f:.]+)\\]|([^:\\[\\]\\s]+)):(\\d{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    const int number = match.hasMatch() ? match.captured(3).toInt() : -1;
    if (number < 0 || number > 65535)
        Fail(QStringLiteral("'%1' is not HOST:PORT (a port from 0 to 65535)").arg(text));
    host = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    port = number;
}

ServerConfig LoadConfig(const ConfigOverrides &overrides) {
    ServerConfig config;
    const QString cwd = QDir::currentPath();
    config.dataDir = Absolute(overrides.dataDir.value_or(QStringLiteral("server-data")), cwd);

    if (overrides.configFile) {
        ApplyFile(config, Absolute(*overrides.configFile, cwd));
    } else {
        const QString beside = config.dataDir + u'/' + QLatin1String(kConfigName);
        if (QFileInfo::exists(beside))
            ApplyFile(config, beside);
    }
    if (overrides.dataDir)
        config.dataDir = Absolute(*overrides.dataDir, cwd);
    if (overrides.database)
        config.database = AbsoluteDatabase(*overrides.database, cwd);
    if (overrides.signingKeyFile)
        config.signingKeyFile = Absolute(*overrides.signingKeyFile, cwd);
    if (overrides.listen)
        ParseListen(*overrides.listen, config.listenHost, config.listenPort);
    Check(config);
    return config;
}

} // namespace velmora::server
