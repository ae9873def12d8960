#include "ServerFixture.h"

#include "support/PackageKit.h"
#include "support/PostgresCluster.h"
#include "support/TestUpdateKey.h"

#include "common/Cp1251.h"
#include "packet/SyncProtocol.h"
#include "packet/TSyncRequest.h"

#include <QCoreApplication>
#include <QFile>

#include <atomic>

namespace servertest {

std::string BackendName(const ::testing::TestParamInfo<Backend> &info) {
    return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

std::optional<QString> NewDatabase(Backend backend, const QTemporaryDir &dir, QString *reason) {
    if (backend == Backend::Sqlite)
        return QStringLiteral("sqlite:") + dir.path() + QStringLiteral("/velmora.sqlite");
    PostgresCluster *cluster = SharedPostgres(reason);
    if (!cluster)
        return std::nullopt;
    static std::atomic<int> counter{0};
    return cluster->CreateDatabase(
        QStringLiteral("test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter));
}

void BackendTest::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    QString reason;
    const std::optional<QString> database = NewDatabase(GetParam(), dir_, &reason);
    if (!database)
        GTEST_SKIP() << reason.toStdString();
    config_.dataDir = dir_.path();
    config_.database = *database;
    key_ = InstallVendorKey(config_.SigningKeyFile());
}

velmora::server::SigningKey InstallVendorKey(const QString &path) {
    QFile file(path);
    const std::string text = TestSigningKey::Vendor().ServerKeyFileText();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    file.close();
    return velmora::server::SigningKey::Load(path);
}

velmora::server::ServerContext &BackendTest::Context() {
    if (!context_)
        context_ = std::make_unique<velmora::server::ServerContext>(config_);
    return *context_;
}

QString BackendTest::MakePackage(const QString &name, const std::string &from,
                                 const std::string &to, const std::string &updateTime,
                                 std::size_t payloadBytes) {
    const QString path = dir_.path() + u'/' + name;
    packagekit::WriteZip(path.toStdString(),
                         {{"mess.dat", packagekit::MessDat(updateTime, from, to)},
                          {"todo.bat", packagekit::TodoScript(0)},
                          {"payload.bin", std::string(payloadBytes, 'p') + from + to}});
    return path;
}

QByteArray BackendTest::RequestPacket(const std::string &stamp, const std::string &version,
                                      const std::string &padding, const std::string &userId) {
    namespace sp = SyncProtocol;
    TSyncRequest request;
    request.SetUserId(userId);
    request.SetSessionTimeStamp(stamp);
    request.SetLastSuccessSessionId(-1);
    request.SetAppName(sp::AppName);
    TSyncData::AppendChildText(request.AddModuleSection(sp::ApplicationUpdateModule),
                               sp::VersionElement, version);
    if (!padding.empty())
        TSyncData::AppendChildText(request.AddModuleSection("Padding"), "data", padding);
    const QString path = dir_.filePath(QStringLiteral("request.out"));
    request.WriteToFile(ToCp1251(path), TPacketText::Utf8);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

std::unique_ptr<TSyncAnswer> BackendTest::ReadAnswer(const QByteArray &bytes) {
    const QString path = dir_.filePath(QStringLiteral("answer.in"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    auto answer = std::make_unique<TSyncAnswer>();
    answer->ReadFormFile(ToCp1251(path), TPacketText::Cp1251Refs);
    return answer;
}

int BackendTest::Count(const char *table) {
    return Context()
        .Db()
        .SelectOne(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
        ->value(0)
        .toInt();
}

velmora::server::ExchangeRecord BackendTest::RecordedExchange(int32_t installation, bool isNew,
                                                              const QString &organisation) {
    velmora::server::ExchangeRecord exchange;
    exchange.sessionId = Context().Db().NextValue("session_ids");
    exchange.installationId = installation;
    exchange.newInstallation = isNew;
    exchange.appName = QStringLiteral("velmora_1_1");
    exchange.timeStamp = QStringLiteral("1700000000");
    exchange.clientAddress = QStringLiteral("10.0.0.7");
    exchange.lastSuccessSessionId = QStringLiteral("-1");
    exchange.version = QStringLiteral("1.0");
    exchange.channel = QStringLiteral("online");
    exchange.updateResult = QStringLiteral("noUpdatesNeeded");
    exchange.receivedAt = 1700000000 + exchange.sessionId;
    velmora::server::ContactValues contacts;
    contacts.fill(QStringLiteral("-"));
    contacts[0] = organisation;
    exchange.contacts = contacts;
    return exchange;
}

} // namespace servertest
