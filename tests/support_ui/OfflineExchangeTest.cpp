// A whole exchange by file, as the user goes through it: the wizard writes the request to a stick,
// the server's answer comes back as a file, "Принять файл" on the state panel loads it.

#include "support_ui/TAppStatePanel.h"
#include "support_ui/TElidingLabel.h"
#include "support_ui/TMessageLabel.h"
#include "support_ui/TOfflineUpdateMaster.h"

#include "SupportSystemFixture.h"
#include "support/SyncTestKit.h"

#include <QDir>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace {

using OfflineExchangeTest = SupportSystemTest;

// What the support server answers to a request uploaded through its web form: the request's time
// stamp repeated, a session and an installation identifier, nothing for the modules.
std::string ServerAnswerTo(const std::string &requestPacket) {
    const std::string stamp = synctest::SyncTest::HeaderOf(requestPacket, "sessionTimeStamp");
    return synctest::MakePacket(synctest::AnswerXml("true", stamp, "7", "42", ""));
}

TEST_F(OfflineExchangeTest, RequestOnAStickAndItsAnswerFileBringTheStateBackToIdle) {
    TAppConfig &config = TAppConfig::Instance();
    Support().SetState(1);
    QWidget mainWindow;
    TAppStatePanel panel(Support(), &mainWindow);
    EXPECT_EQ(panel.AvailableActionButton->text(), "Обновиться...");
    // The server cannot be reached (the question after it is declined): the strip says so.
    config.WriteBool("UserInfoEntered", true, true);
    config.WriteString("SyncURL", synctest::ClosedUrl(), false);
    Support().StartSync(true);
    ASSERT_TRUE(synctest::WaitForExchange(Support()));
    EXPECT_EQ(panel.StateLabel->FullText(), "Сервер не отвечает");
    Ui.Calls.clear();

    QTemporaryDir stick;
    const QString request = QDir(stick.path()).filePath("velmora.out");
    {
        TOfflineUpdateMaster wizard(Support(), &mainWindow);
        wizard.show();
        wizard.NextButton->click();
        Script.ChooseFile(request);
        wizard.NextButton->click();
        ASSERT_EQ(wizard.Step(), 2);
        wizard.NextButton->click();
    }
    EXPECT_EQ(Support().GetState(), 2);
    EXPECT_EQ(panel.StateLabel->FullText(), "") << "the reason went with the exchange that failed";
    EXPECT_FALSE(panel.AvailableActionButton->isHidden());
    EXPECT_EQ(panel.AvailableActionButton->text(), "Принять файл");
    EXPECT_FALSE(panel.CancelSyncButton->isHidden());

    // On a computer that is online the request goes to the server, whose answer comes back.
    const std::string answer = QDir(stick.path()).filePath("velmora.in").toStdString();
    synctest::WriteFile(answer, ServerAnswerTo(synctest::ReadFile(request.toStdString())));

    Script.ChooseFile(QString::fromStdString(answer));
    panel.AvailableActionButton->click();
    EXPECT_EQ(Support().GetState(), 0);
    EXPECT_TRUE(panel.AvailableActionButton->isHidden());
    EXPECT_TRUE(panel.CancelSyncButton->isHidden());
    EXPECT_EQ(config.ReadString("ApplicationId", "", true), "42");
    EXPECT_EQ(panel.LogLabel->FullText(), "Синхронизация с сервером выполнена");
    EXPECT_EQ(config.ReadString("LastSuccessSessionId", "", true), "7");
    EXPECT_TRUE(Ui.Calls.empty()) << Ui.Calls.front();
    // The user's files stay on the stick.
    EXPECT_TRUE(synctest::Exists(request.toStdString()));
    EXPECT_TRUE(synctest::Exists(answer));
}

// The user's documents, never the program's folder; then wherever the last request was saved,
// while that folder is there.
TEST_F(OfflineExchangeTest, FileDialogsStartInTheDocumentsThenWhereTheLastRequestWent) {
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    const auto restoreHome = qScopeGuard([&oldHome] { qputenv("HOME", oldHome); });
    const QString documents = QDir(home.path()).filePath("Documents");
    ASSERT_TRUE(QDir().mkpath(documents));

    Support().SetState(1);
    QWidget mainWindow;
    TAppStatePanel panel(Support(), &mainWindow);
    auto wizardSaveDialogStartsIn = [this, &mainWindow](const QString &pick) {
        TOfflineUpdateMaster wizard(Support(), &mainWindow);
        wizard.show();
        wizard.NextButton->click();
        if (pick.isEmpty())
            Script.CancelFile();
        else
            Script.ChooseFile(pick);
        wizard.NextButton->click();
        return Script.LastDirectory();
    };
    EXPECT_EQ(wizardSaveDialogStartsIn(QString()), documents);

    auto stick = std::make_unique<QTemporaryDir>();
    const QString request = QDir(stick->path()).filePath("velmora.out");
    EXPECT_EQ(wizardSaveDialogStartsIn(request), documents);
    ASSERT_EQ(Support().GetState(), 2);
    EXPECT_EQ(FromCp1251(TAppConfig::Instance().ReadString("OfflineFilesFolder", "", false)),
              QDir(stick->path()).absolutePath());

    // "Принять файл" looks on the stick first.
    Script.CancelFile();
    panel.AvailableActionButton->click();
    EXPECT_EQ(Script.LastDirectory(), QDir(stick->path()).absolutePath());

    // The stick is gone: back to the documents.
    stick.reset();
    Script.CancelFile();
    panel.AvailableActionButton->click();
    EXPECT_EQ(Script.LastDirectory(), documents);
    EXPECT_NE(Script.LastDirectory(), FromCp1251(TAppConfig::Instance().AppPath));
}

} // namespace
