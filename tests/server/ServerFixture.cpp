#include "ServerFixture.h"

#include "support/PackageKit.h"
#include "support/PostgresCluster.h"

#include <QCoreApplication>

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

} // namespace servertest
