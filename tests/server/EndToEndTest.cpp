// The program's own support system, set at a server this test starts on 127.0.0.1: it
// registers, sends its contact data, receives a published chain of two packages and installs
// them, is told it is current, and sends its log and settings once staff ask for them.

#include "LocalServer.h"
#include "ServerFixture.h"

#include "common/Cp1251.h"
#include "common/TAppConfig.h"
#include "support/PackageKit.h"
#include "support/SyncTestKit.h"
#include "sync/TSyncState.h"
#include "updater/TUpdater.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

using namespace velmora::server;
using namespace servertest;
using synctest::Cp;

namespace {

class EndToEndTest : public synctest::SupportTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(serverDir_.isValid());
        ServerConfig config;
        config.dataDir = serverDir_.path();
        InstallVendorKey(config.SigningKeyFile());
        server_ = std::make_unique<LocalServer>(config);

        TAppConfig &settings = TAppConfig::Instance();
        settings.WriteString("SyncURL", server_->SyncUrl().toStdString(), false);
        settings.WriteString("ApplicationVersion", "1.0.0", false);
        settings.WriteBool("UserInfoEntered", true, true);
        settings.WriteString("lpuName", Cp("ГБУЗ «Роддом №1»"), true);
        settings.WriteString("city", Cp("Тверь"), true);
        settings.WriteString("contactPerson", Cp("Иванова Ё. И."), true);
    }

    QString Publish(const char *name, const char *updateTime, const char *from, const char *to) {
        const QString path = serverDir_.filePath(QString::fromUtf8(name));
        packagekit::WriteZip(
            path.toStdString(),
            {{"mess.dat", packagekit::MessDat(updateTime, from, to)},
             {"todo.bat",
              packagekit::TodoScript(0, std::string("echo ") + to + " >> \"$1installed.txt\"\n")},
             {"payload/readme.txt", std::string("version ") + to}});
        server_->Context().Packages().Publish(path);
        return path;
    }

    // One exchange started as the user starts it; true when it ended with the answer applied.
    bool Exchange() {
        Events.Lines.clear();
        Support().StartSync(true);
        return synctest::WaitForExchange(Support()) && Support().GetState() == TSyncState::Idle;
    }

    std::string Secure(const char *key) { return TAppConfig::Instance().ReadString(key, "", true); }
    std::string Plain(const char *key) { return TAppConfig::Instance().ReadString(key, "", false); }
    std::string EventText() const {
        std::string text;
        for (const std::string &line : Events.Lines)
            text += line + "\n";
        return text;
    }

    QTemporaryDir serverDir_;
    std::unique_ptr<LocalServer> server_;
};

TEST_F(EndToEndTest, RegistersInstallsTheChainAndSendsReportsWhenAsked) {
    Publish("update-1.1.zip", "1", "1.0.0", "1.1");
    Publish("update-1.2.zip", "2", "1.1", "1.2");

    // Registration, contact data and the chain of two packages, signed by the server and
    // verified by the program before it installs them in order.
    ASSERT_TRUE(TUpdater::Verifies());
    ASSERT_TRUE(Exchange()) << EventText();
    EXPECT_EQ(Secure("ApplicationId"), "1");
    EXPECT_EQ(Secure("LastSuccessSessionId"), "1");
    EXPECT_EQ(Secure("UserInfoSended"), "true");
    EXPECT_EQ(Plain("ApplicationVersion"), "1.2");
    EXPECT_EQ(packagekit::ReadFile(AppDir.AppPath() + "installed.txt"), "1.1\n1.2\n");
    EXPECT_TRUE(QDir(AppDir.Path() + "updates").isEmpty());
    EXPECT_NE(std::find(Events.Lines.begin(), Events.Lines.end(),
                        "notify " + Cp("Приложение обновлено до версии: ") + "1.2"),
              Events.Lines.end())
        << EventText();
    EXPECT_EQ(std::count_if(Events.Lines.begin(), Events.Lines.end(),
                            [](const std::string &line) { return line.rfind("error", 0) == 0; }),
              0)
        << EventText();

    StaffQueries &staff = server_->Context().Staff();
    std::optional<InstallationDetails> details = staff.Installation(1);
    ASSERT_TRUE(details);
    ASSERT_EQ(details->contacts.size(), 1u);
    EXPECT_EQ(details->contacts[0].values[0], QStringLiteral("ГБУЗ «Роддом №1»"));
    EXPECT_EQ(details->contacts[0].values[4], QStringLiteral("Тверь"));
    EXPECT_EQ(details->contacts[0].values[11], QStringLiteral("Иванова Ё. И."));
    EXPECT_EQ(details->contacts[0].values[9], QString()) << "a fax left empty travels as \"0\"";
    EXPECT_EQ(details->sessions.at(0).delivered,
              (QStringList{QStringLiteral("1.0.0 -> 1.1"), QStringLiteral("1.1 -> 1.2")}));

    // Current now; the contact data went once.
    ASSERT_TRUE(Exchange()) << EventText();
    EXPECT_EQ(Secure("LastSuccessSessionId"), "2");
    EXPECT_EQ(Plain("ApplicationVersion"), "1.2");
    details = staff.Installation(1);
    EXPECT_EQ(details->sessions.at(0).updateResult, QStringLiteral("noUpdatesNeeded"));
    EXPECT_EQ(details->sessions.at(0).lastSuccessSessionId, QStringLiteral("1"));
    EXPECT_EQ(details->sessions.at(0).version, QStringLiteral("1.2"));
    EXPECT_EQ(details->contacts.size(), 1u);

    // Staff ask for reports: the next answer says so, the one after brings them.
    ASSERT_TRUE(staff.SetReportsRequested(1, true));
    ASSERT_TRUE(Exchange()) << EventText();
    EXPECT_EQ(Plain("ErrorReport"), "true");
    const std::string sentLog = packagekit::ReadFile(AppDir.AppPath() + "log.txt");
    ASSERT_FALSE(sentLog.empty());
    ASSERT_TRUE(Exchange()) << EventText();
    details = staff.Installation(1);
    ASSERT_EQ(details->reports.size(), 1u);
    const ReportSummary &report = details->reports[0];
    QFile log(server_->Context().Files().PathOf(report.logHash));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        packagekit::ReadFile(AppDir.AppPath() + "log.txt").rfind(log.readAll().toStdString(), 0) ==
        0);
    EXPECT_GE(std::size_t(report.logSize), sentLog.size());
    EXPECT_TRUE(report.settingsText.contains(QStringLiteral("lpuName=ГБУЗ «Роддом №1»\n")))
        << report.settingsText.toStdString();
    EXPECT_TRUE(report.settingsText.contains(QStringLiteral("ApplicationId=1\n")));

    // Staff are done: the request already on its way still brings them, its answer stops them.
    ASSERT_TRUE(staff.SetReportsRequested(1, false));
    ASSERT_TRUE(Exchange()) << EventText();
    EXPECT_EQ(Plain("ErrorReport"), "false");
    EXPECT_EQ(staff.Installation(1)->reports.size(), 2u);
    ASSERT_TRUE(Exchange()) << EventText();
    EXPECT_EQ(staff.Installation(1)->reports.size(), 2u);
    EXPECT_EQ(staff.Installation(1)->sessionCount, 6);
}

// Whoever answers in the server's place with the very package the server published, but without
// its signature, gets it refused: nothing of it runs, the program stays where it was, and the user
// is told once.
TEST_F(EndToEndTest, ThePublishedPackageWithoutItsSignatureFromAnotherPeerIsRefused) {
    const std::string package =
        packagekit::ReadFile(Publish("update-1.1.zip", "1", "1.0.0", "1.1").toStdString());
    synctest::LoopbackPeer impostor([&](const std::string &request) {
        std::vector<std::string> attachments;
        const std::string section =
            synctest::UpdateSection({{"0001_1.0.0_1.1.zip", package}}, attachments, false);
        return synctest::MakePacket(
            synctest::AnswerXml("true", synctest::SyncTest::HeaderOf(request, "sessionTimeStamp"),
                                "5", "77", section),
            attachments);
    });
    TAppConfig::Instance().WriteString("SyncURL", impostor.Url(), false);

    ASSERT_TRUE(Exchange()) << EventText();
    EXPECT_EQ(Plain("ApplicationVersion"), "1.0.0");
    EXPECT_FALSE(packagekit::Exists(AppDir.AppPath() + "installed.txt"));
    EXPECT_TRUE(packagekit::Exists(AppDir.AppPath() + "updates/failed/0001_1.0.0_1.1.zip"));
    EXPECT_EQ(
        std::count(Events.Lines.begin(), Events.Lines.end(), "notify " + TUpdater::RefusedText()),
        1)
        << EventText();
}

} // namespace
