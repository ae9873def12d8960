#include "support_ui/TAppStatePanel.h"

#include "common/Cp1251.h"
#include "common/TAppConfig.h"
#include "support/DialogScript.h"
#include "support/ModalWatchdog.h"
#include "support/PackageKit.h"
#include "support/SyncTestKit.h"
#include "support/TemporaryAppDirectory.h"
#include "support_ui/TMessageLabel.h"
#include "support_ui/TWidgetSupportUi.h"
#include "sync/TAppSupportSystem.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace synctest;

namespace {

// A panel on a host window, with the support system behind it answering through the widget
// boxes (pre-answered by the dialog script) and forms that only record that they were asked for.
class StatePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        TAppConfig::Instance().WriteBool("firstLaunch", false, true);
        TAppConfig::Instance().WriteBool("UserInfoEntered", true, true);
        forms_.ShowUserInfoForm = [this](TAppSupportSystem &support, QWidget *owner) {
            Record("user info form", support, owner);
        };
        forms_.ShowOfflineWizard = [this](TAppSupportSystem &support, QWidget *owner) {
            Record("offline wizard", support, owner);
        };
        forms_.ShowAppSupportForm = [this](TAppSupportSystem &support, QWidget *owner) {
            Record("support form", support, owner);
        };
        ui_ = std::make_unique<TWidgetSupportUi>(&host_, forms_);
    }
    void TearDown() override {
        panel_.reset();
        support_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A panel on the host, for the support system (created with the first panel, as the main
    // window creates it: from the settings of that moment).
    TAppStatePanel &Panel(int notifyIntervalMs = TAppStatePanel::NotifyIntervalMs) {
        panel_.reset();
        panel_ = std::make_unique<TAppStatePanel>(Support(), &host_, notifyIntervalMs);
        panel_->resize(688, TAppStatePanel::PanelHeight);
        host_.show();
        return *panel_;
    }
    TAppSupportSystem &Support() {
        if (!support_) {
            support_ = std::make_unique<TAppSupportSystem>(*ui_, TSupportTimings{3600000, 3600000});
            support_->Start();
        }
        return *support_;
    }
    void Record(const char *form, TAppSupportSystem &support, QWidget *owner) {
        Forms.push_back(form);
        EXPECT_EQ(&support, support_.get()) << form;
        EXPECT_EQ(owner, &host_) << form;
    }
    // Messages shown since the last call, as "caption: text".
    QStringList Boxes() {
        QStringList boxes;
        for (const Dialogs::Shown &shown : Script.Shown())
            boxes << shown.caption + ": " + shown.text;
        return boxes;
    }

    TemporaryAppDirectory AppDir;
    DialogScript Script;
    ModalWatchdog Watchdog;
    std::vector<std::string> Forms;

private:
    QWidget host_;
    TSupportForms forms_;
    std::unique_ptr<TWidgetSupportUi> ui_;
    std::unique_ptr<TAppSupportSystem> support_;
    std::unique_ptr<TAppStatePanel> panel_;
};

TEST_F(StatePanelTest, ShowsTheActionThatFitsEachState) {
    struct Case {
        int State;
        const char *Action; // nullptr: hidden
        int ActionWidth;
        bool Cancel;
        const char *StateText;
        QColor Colour;
    };
    const Case cases[] = {
        {0, nullptr, 145, false, "", TAppStatePanel::NormalColor()},
        {1, "Обновиться...", 145, false, "", TAppStatePanel::NormalColor()},
        {2, "Принять файл", 110, true, "", TAppStatePanel::NormalColor()},
        {3, nullptr, 145, false, "Обновление программы", TAppStatePanel::BusyColor()},
        {0, nullptr, 145, false, "", TAppStatePanel::NormalColor()}, // everything cleared again
    };
    TAppStatePanel &panel = Panel();
    EXPECT_EQ(panel.height(), 50);
    EXPECT_EQ(TAppStatePanel::NormalColor(), QColor(31, 118, 34));
    EXPECT_EQ(panel.StateLabel->objectName(), QStringLiteral("StateLabel"));
    EXPECT_EQ(panel.LogLabel->objectName(), QStringLiteral("LogLabel"));
    EXPECT_EQ(panel.LogLabel->Interval(), 6000);
    EXPECT_EQ(panel.StateLabel->geometry(), QRect(50, 10, 500, 20));
    EXPECT_EQ(panel.StateLabel->font().family(), QStringLiteral("Times New Roman"));
    EXPECT_TRUE(panel.StateLabel->font().bold());
    EXPECT_EQ(panel.CancelSyncButton->text(), QStringLiteral("X"));
    // The button area keeps to the right edge, whatever the panel's width.
    EXPECT_EQ(panel.ButtonPanel->geometry(), QRect(688 - 155, 0, 155, 50));

    for (const Case &c : cases) {
        SCOPED_TRACE(c.State);
        // Through the support system, as its state changes reach the panel.
        Support().SetState(c.State);
        EXPECT_EQ(panel.AvailableActionButton->isVisible(), c.Action != nullptr);
        if (c.Action) {
            EXPECT_EQ(panel.AvailableActionButton->text(), QString::fromUtf8(c.Action));
        }
        EXPECT_EQ(panel.AvailableActionButton->width(), c.ActionWidth);
        EXPECT_EQ(panel.CancelSyncButton->isVisible(), c.Cancel);
        EXPECT_EQ(panel.CancelSyncButton->geometry(), QRect(120, 15, 25, 25));
        EXPECT_EQ(panel.StateLabel->text(), QString::fromUtf8(c.StateText));
        EXPECT_EQ(panel.BackgroundColor(), c.Colour);
    }
}

TEST_F(StatePanelTest, StartsInTheStoredStateAndCancellingTheOfflineExchangeAsksFirst) {
    TAppConfig::Instance().WriteInteger("LastSMState", 2, true);
    TAppStatePanel &panel = Panel();
    EXPECT_EQ(panel.AvailableActionButton->text(), QStringLiteral("Принять файл"));
    EXPECT_TRUE(panel.CancelSyncButton->isVisible());

    const QString warning =
        QStringLiteral("Предупреждение: ") + FromCp1251(TAppSupportSystem::OfflineCancelText());
    Script.Press(Dialogs::Button::Cancel);
    QTest::mouseClick(panel.CancelSyncButton, Qt::LeftButton);
    EXPECT_EQ(Boxes(), QStringList{warning});
    EXPECT_EQ(Support().GetState(), 2);

    Script.Press(Dialogs::Button::Ok);
    QTest::mouseClick(panel.CancelSyncButton, Qt::LeftButton);
    EXPECT_EQ(Boxes(), QStringList{warning});
    EXPECT_EQ(Support().GetState(), 1);
    EXPECT_EQ(panel.AvailableActionButton->text(), QStringLiteral("Обновиться..."));
    EXPECT_EQ(panel.AvailableActionButton->width(), 145);
    EXPECT_FALSE(panel.CancelSyncButton->isVisible());
}

TEST_F(StatePanelTest, EachErrorEventShowsOneBoxAndNotificationsScrollThroughInTurn) {
    TAppStatePanel &panel = Panel(30);
    Support().DispatchEvent(new TErrorEvent(evError, 1, Cp("Сервер отказал")));
    Support().DispatchEvent(new TErrorEvent(evError, 0, Cp("Второй отказ")));
    EXPECT_EQ(Boxes(), (QStringList{QStringLiteral("Ошибка: Сервер отказал"),
                                    QStringLiteral("Ошибка: Второй отказ")}));
    // Network errors have no listener in the panel.
    Support().DispatchEvent(new TNetworkErrorEvent(evNetworkError, 0, "post failed"));
    EXPECT_TRUE(Boxes().isEmpty());

    QStringList seen;
    for (const char *text : {"первое", "второе", "третье"})
        Support().DispatchEvent(new TModuleNotifyEvent(evNotify, Cp(text)));
    seen << panel.LogLabel->text();
    QDeadlineTimer deadline(10000);
    while (panel.LogLabel->IsShowing() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (seen.last() != panel.LogLabel->text())
            seen << panel.LogLabel->text();
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("первое"), QStringLiteral("второе"),
                                 QStringLiteral("третье"), QString()}));
}

// Whoever answers in the server's place writes texts, never markup into the program: the refusal
// and the update module's refusal are shown as the characters they are, cut to ten lines and 500
// characters, the whole text kept in the log.
TEST_F(StatePanelTest, TextsOfTheServerAreShownAsCharactersCutToASaneLength) {
    std::string lines;
    for (int i = 1; i <= 5000; ++i)
        lines += "line " + std::to_string(i) + "\n";
    const std::string html = "<h1>Срочно</h1><img src=\"/usr/share/pixmaps/debian-logo.png\">"
                             "<a href=\"http://evil.example/\">скачайте исправление</a>\n";
    const auto escaped = [](const std::string &text) {
        QString xml = QString::fromUtf8(text.c_str()).toHtmlEscaped();
        return Refs(xml.toUtf8().constData());
    };
    const std::string updateRefusal =
        "<module type=\"ApplicationUpdateModule\"><actionResult>no</actionResult><errorMessage>" +
        escaped("<font size=\"20\" color=\"red\">Обновление запрещено</font>") +
        "</errorMessage></module>";
    bool refuse = true;
    LoopbackPeer peer([&](const std::string &request) {
        const std::string stamp = SyncTest::HeaderOf(request, "sessionTimeStamp");
        return refuse ? MakePacket(AnswerXml("false", stamp, "1", "7", "", escaped(html + lines)))
                      : MakePacket(AnswerXml("true", stamp, "1", "7", updateRefusal));
    });
    TAppConfig::Instance().WriteString("SyncURL", peer.Url(), false);
    TAppConfig::Instance().WriteInteger("LastSMState", 1, true);
    TAppStatePanel &panel = Panel();
    EXPECT_EQ(panel.StateLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(panel.LogLabel->textFormat(), Qt::PlainText);

    QTest::mouseClick(panel.AvailableActionButton, Qt::LeftButton);
    ASSERT_TRUE(WaitForExchange(Support()));
    const QList<Dialogs::Shown> shown = Script.Shown();
    ASSERT_EQ(shown.size(), 1);
    const QString text = shown[0].text;
    EXPECT_EQ(shown[0].caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(html.c_str()) + "line 1\n"))
        << text.toStdString();
    EXPECT_LE(text.count(QLatin1Char('\n')), 9) << text.toStdString();
    EXPECT_LE(text.size(), 501);
    EXPECT_TRUE(text.endsWith(QStringLiteral("…")));
    const std::string log = ReadFile(AppDir.AppPath() + "log.txt");
    EXPECT_NE(log.find("line 5000\\n"), std::string::npos) << "the whole text is in the log";

    refuse = false;
    Support().RequireSync();
    QTest::mouseClick(panel.AvailableActionButton, Qt::LeftButton);
    ASSERT_TRUE(WaitForExchange(Support()));
    EXPECT_EQ(panel.LogLabel->text(),
              QStringLiteral("<font size=\"20\" color=\"red\">Обновление запрещено</font>"));
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(StatePanelTest, AcceptFileHandsTheChosenAnswerToTheSupportSystem) {
    TAppStatePanel &panel = Panel();
    // An offline request written now; its answer comes back as a file the user picks.
    const std::string request = AppDir.AppPath() + "request.out";
    Support().SaveOutgoingPacket(request);
    ASSERT_EQ(Support().GetState(), 2);
    const std::string stamp = SyncTest::HeaderOf(ReadFile(request), "sessionTimeStamp");
    const QString answer = AppDir.Path() + QStringLiteral("ответ.in");
    WriteFile(ToCp1251(answer), MakePacket(AnswerXml("true", stamp, "3", "99", "")));

    Script.CancelFile(); // cancelled: nothing happens
    QTest::mouseClick(panel.AvailableActionButton, Qt::LeftButton);
    EXPECT_EQ(Support().GetState(), 2);

    Script.ChooseFile(answer);
    QTest::mouseClick(panel.AvailableActionButton, Qt::LeftButton);
    EXPECT_EQ(Support().GetState(), 0);
    EXPECT_EQ(TAppConfig::Instance().ReadString("ApplicationId", "", true), "99");
    EXPECT_FALSE(panel.AvailableActionButton->isVisible());
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(StatePanelTest, UpdateButtonRunsTheExchangeThroughToTheInstalledUpdateAndItsNotification) {
    TAppConfig::Instance().WriteString("ApplicationVersion", "1.0", false);
    QTemporaryDir scratch;
    const std::string zip = scratch.path().toStdString() + "/p.zip";
    packagekit::WriteZip(zip, {{"mess.dat", packagekit::MessDat("1", "1.0", "1.1")},
                               {"todo.bat", packagekit::TodoScript(0)}});
    const std::string package = packagekit::ReadFile(zip);
    LoopbackPeer peer([&](const std::string &request) {
        const std::string sections =
            "<module type=\"ApplicationUpdateModule\"><actionResult>hasUpdates</actionResult>"
            "<file id=\"0\" name=\"update.zip\" size=\"" +
            std::to_string(package.size()) + "\"/></module>";
        return MakePacket(
            AnswerXml("true", SyncTest::HeaderOf(request, "sessionTimeStamp"), "4", "12", sections),
            {package});
    });
    TAppConfig::Instance().WriteString("SyncURL", peer.Url(), false);
    TAppConfig::Instance().WriteInteger("LastSMState", 1, true);
    TAppStatePanel &panel = Panel();

    QTest::mouseClick(panel.AvailableActionButton, Qt::LeftButton);
    EXPECT_EQ(panel.StateLabel->text(), QStringLiteral("Обновление программы"));
    EXPECT_EQ(panel.BackgroundColor(), TAppStatePanel::BusyColor());
    EXPECT_FALSE(panel.AvailableActionButton->isVisible());
    ASSERT_TRUE(WaitForExchange(Support()));

    EXPECT_EQ(Support().GetState(), 0);
    EXPECT_EQ(TAppConfig::Instance().ReadString("ApplicationVersion", "", false), "1.1");
    EXPECT_EQ(panel.LogLabel->text(), QStringLiteral("Приложения обновлено до версии: 1.1"));
    EXPECT_EQ(panel.StateLabel->text(), QString());
    EXPECT_EQ(panel.BackgroundColor(), TAppStatePanel::NormalColor());
    EXPECT_TRUE(Boxes().isEmpty());
    EXPECT_TRUE(Forms.empty());
}

TEST_F(StatePanelTest, FailedPostAsksAboutTheConnectionAndOpensTheWizardOnOk) {
    TAppConfig::Instance().WriteString("SyncURL", ClosedUrl(), false);
    TAppConfig::Instance().WriteInteger("LastSMState", 1, true);
    TAppStatePanel &panel = Panel();
    const QString question =
        QStringLiteral("Ошибка: ") + FromCp1251(TAppSupportSystem::ConnectionText());
    EXPECT_TRUE(question.contains(QStringLiteral("серверу. \nЖелаете")));

    Script.Press(Dialogs::Button::Ok);
    QTest::mouseClick(panel.AvailableActionButton, Qt::LeftButton);
    ASSERT_TRUE(WaitForExchange(Support()));
    EXPECT_EQ(Boxes(), QStringList{question});
    EXPECT_EQ(Forms, std::vector<std::string>{"offline wizard"});
    EXPECT_EQ(Support().GetState(), 1);
    EXPECT_EQ(panel.AvailableActionButton->text(), QStringLiteral("Обновиться..."));

    // While an exchange runs, asking for another one says so and changes nothing.
    Support().SetState(3);
    Support().StartSync(true);
    EXPECT_EQ(Boxes(),
              QStringList{QStringLiteral("Ошибка: Программа обновляется в данный момент.")});
    EXPECT_EQ(Support().GetState(), 3);
}

TEST_F(StatePanelTest, IconOpensTheSupportDialogAndAMissingPictureLeavesItClickable) {
    struct Case {
        const char *Name;
        bool Picture;
    };
    for (const Case &c : {Case{"picture", true}, Case{"picture missing", false}}) {
        SCOPED_TRACE(c.Name);
        Forms.clear();
        const QString picture = AppDir.Path() + QStringLiteral("pics/images/settings.png");
        if (c.Picture) {
            QDir().mkpath(AppDir.Path() + QStringLiteral("pics/images"));
            QImage image(24, 24, QImage::Format_ARGB32);
            image.fill(Qt::white);
            ASSERT_TRUE(image.save(picture));
        } else {
            QFile::remove(picture);
        }
        TAppStatePanel &panel = Panel();
        EXPECT_EQ(panel.Image->pos(), QPoint(5, 5));
        EXPECT_EQ(panel.Image->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_FALSE(panel.Image->pixmap().isNull());
        EXPECT_EQ(panel.Image->size(), c.Picture ? QSize(24, 24) : QSize(32, 32));
        const std::string log = packagekit::ReadFile(AppDir.AppPath() + "log.txt");
        EXPECT_EQ(log.find("settings.png") != std::string::npos, !c.Picture);

        QTest::mouseClick(panel.Image, Qt::LeftButton);
        QTest::mouseDClick(panel.Image, Qt::LeftButton);
        EXPECT_EQ(Forms, (std::vector<std::string>{"support form", "support form"}));
        QFile::remove(AppDir.Path() + QStringLiteral("log.txt"));
    }
}

} // namespace
