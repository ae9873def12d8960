// A whole exchange by file, as the user goes through it: the wizard writes the request to a stick,
// the server's answer comes back as a file, "Принять файл" on the state panel loads it.

#include "support_ui/TAppStatePanel.h"
#include "support_ui/TOfflineUpdateMaster.h"

#include "SupportSystemFixture.h"
#include "support/SyncTestKit.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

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
    EXPECT_EQ(config.ReadString("LastSuccessSessionId", "", true), "7");
    EXPECT_TRUE(Ui.Calls.empty()) << Ui.Calls.front();
    // The user's files stay on the stick.
    EXPECT_TRUE(synctest::Exists(request.toStdString()));
    EXPECT_TRUE(synctest::Exists(answer));
}

} // namespace
