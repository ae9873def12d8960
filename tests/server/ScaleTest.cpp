// Several velmora-server processes behind one address share one PostgreSQL database and one files
// folder: a client exchanges with one and then the other, and the server side sees one unbroken
// sequence of sessions, each recorded once.

#include "LocalServer.h"
#include "ServerFixture.h"

#include "server/CommandLine.h"
#include "server/ServerContext.h"
#include "server/SigningKey.h"

#include "common/TAppConfig.h"
#include "support/PackageKit.h"
#include "support/PostgresCluster.h"
#include "support/SyncTestKit.h"
#include "sync/TSyncState.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sstream>

using namespace velmora::server;
using namespace servertest;

namespace {

class ScaleTest : public synctest::SupportTest {
protected:
    void SetUp() override {
        QString reason;
        PostgresCluster *cluster = SharedPostgres(&reason);
        if (!cluster)
            GTEST_SKIP() << reason.toStdString();
        ASSERT_TRUE(shared_.isValid());
        database_ = cluster->CreateDatabase(
            QStringLiteral("scale_%1").arg(QCoreApplication::applicationPid()));
        options_ = {QStringLiteral("--data"), shared_.path(), QStringLiteral("--database"),
                    database_};
        InstallVendorKey(shared_.filePath(QLatin1String(SigningKey::kFileName)));
        TAppConfig &settings = TAppConfig::Instance();
        settings.WriteString("ApplicationVersion", "1.0.0", false);
        settings.WriteBool("UserInfoEntered", true, true);
        settings.WriteString("lpuName", "NICU", true);
    }

    bool ExchangeWith(const ServerProcess &server) {
        TAppConfig::Instance().WriteString("SyncURL", server.SyncUrl().toStdString(), false);
        Support().StartSync(true);
        return synctest::WaitForExchange(Support()) && Support().GetState() == TSyncState::Idle;
    }

    int Staff(const QStringList &arguments, std::string *out = nullptr) {
        std::ostringstream text, err;
        const int status = RunCommandLine(
            QStringList{QStringLiteral("velmora-server")} + options_ + arguments, text, err);
        if (out)
            *out = text.str() + err.str();
        return status;
    }

    QTemporaryDir shared_;
    QString database_;
    QStringList options_;
};

TEST_F(ScaleTest, TwoServersOneDatabaseOneUnbrokenSequenceOfSessions) {
    ServerProcess a(options_);
    ServerProcess b(options_);
    ASSERT_TRUE(a.Started()) << a.Output().toStdString();
    ASSERT_TRUE(b.Started()) << b.Output().toStdString();
    ASSERT_NE(a.SyncUrl(), b.SyncUrl());

    // Registered by one server...
    ASSERT_TRUE(ExchangeWith(a));
    // ...a package published meanwhile (into the shared database and files folder)...
    const QString package = shared_.filePath("update.zip");
    packagekit::WriteZip(package.toStdString(),
                         {{"mess.dat", packagekit::MessDat("1", "1.0.0", "1.1")},
                          {"todo.bat", packagekit::TodoScript(0)}});
    std::string published;
    ASSERT_EQ(Staff({QStringLiteral("publish"), package}, &published), 0) << published;
    // ...delivered by the other, and so on, back and forth.
    ASSERT_TRUE(ExchangeWith(b));
    EXPECT_EQ(TAppConfig::Instance().ReadString("ApplicationVersion", "", false), "1.1");
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(ExchangeWith(a));
        ASSERT_TRUE(ExchangeWith(b));
    }
    EXPECT_EQ(a.Terminate(), 0);
    EXPECT_EQ(b.Terminate(), 0);

    ServerConfig config;
    config.dataDir = shared_.path();
    config.database = database_;
    ServerContext context(config);
    const std::vector<InstallationSummary> installations = context.Staff().Installations();
    ASSERT_EQ(installations.size(), 1u);
    const std::optional<InstallationDetails> details = context.Staff().Installation(1, 100);
    ASSERT_TRUE(details);
    ASSERT_EQ(details->sessionCount, 6);
    // Newest first: each session names the one before it as the client's last success.
    const std::vector<SessionSummary> &sessions = details->sessions;
    for (std::size_t i = 0; i + 1 < sessions.size(); ++i) {
        EXPECT_GT(sessions[i].id, sessions[i + 1].id);
        EXPECT_EQ(sessions[i].lastSuccessSessionId, QString::number(sessions[i + 1].id));
    }
    EXPECT_EQ(sessions.back().lastSuccessSessionId, QStringLiteral("-1"));
    EXPECT_EQ(TAppConfig::Instance().ReadString("LastSuccessSessionId", "", true),
              std::to_string(sessions.front().id));
    EXPECT_EQ(sessions[4].delivered, QStringList{QStringLiteral("1.0.0 -> 1.1")});

    // Each server served its half.
    for (ServerProcess *server : {&a, &b})
        EXPECT_EQ(server->Output().count(
                      QRegularExpression(QStringLiteral("session \\d+: installation 1 "))),
                  3)
            << server->Output().toStdString();
}

} // namespace
