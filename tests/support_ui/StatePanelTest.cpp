#include "support_ui/TAppStatePanel.h"

#include "common/Cp1251.h"
#include "common/TAppConfig.h"
#include "support/DialogScript.h"
#include "support/ModalWatchdog.h"
#include "support/PackageKit.h"
#include "support/SyncTestKit.h"
#include "support/TemporaryAppDirectory.h"
#include "support_ui/TElidingLabel.h"
#include "support_ui/TMessageLabel.h"
#include "support_ui/TWidgetSupportUi.h"
#include "sync/TAppSupportSystem.h"
#include "widgets/Contrast.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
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

protected:
    std::unique_ptr<TWidgetSupportUi> ui_;

private:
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
        // "X" ends a running exchange too.
        {3, nullptr, 110, true, "Обновление программы", TAppStatePanel::BusyColor()},
        {0, nullptr, 145, false, "", TAppStatePanel::NormalColor()}, // everything cleared again
    };
    TAppStatePanel &panel = Panel();
    EXPECT_EQ(panel.height(), 50);
    EXPECT_EQ(TAppStatePanel::NormalColor(), QColor(31, 118, 34));
    EXPECT_EQ(panel.StateLabel->objectName(), QStringLiteral("StateLabel"));
    EXPECT_EQ(panel.LogLabel->objectName(), QStringLiteral("LogLabel"));
    EXPECT_EQ(panel.LogLabel->Interval(), 6000);
    // Both texts end before the button area.
    EXPECT_EQ(panel.StateLabel->geometry(), QRect(50, 10, 688 - 155 - 8 - 50, 20));
    EXPECT_EQ(panel.LogLabel->geometry(), QRect(50, 30, 688 - 155 - 8 - 50, 17));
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
        // Every text of the strip reads well on its background.
        for (const QLabel *label :
             {static_cast<QLabel *>(panel.StateLabel), static_cast<QLabel *>(panel.LogLabel)})
            EXPECT_GE(ContrastRatio(label->palette().color(label->foregroundRole()),
                                    panel.BackgroundColor()),
                      MinimumTextContrast)
                << label->objectName().toStdString();
    }
}

TEST_F(StatePanelTest, StartsInTheStoredStateAndCancellingTheOfflineExchangeAsksFirst) {
    TAppConfig::Instance().WriteInteger("LastSMState", 2, true);
    TAppStatePanel &panel = Panel();
    EXPECT_EQ(panel.AvailableActionButton->text(), QStringLiteral("Принять файл"));
    EXPECT_TRUE(panel.CancelSyncButton->isVisible());

    const QString warning = QStringLiteral(
        "Предупреждение: Вы пытаетесь отменить процесс обновления программы. При этом вы не "
        "получите важные данные от разработчиков продукта и вам придется повторить процесс "
        "обновления заново. Подтвердите свое действие в случае, если утерян какой-либо из "
        "переданных файлов. ");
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
    // A refusal in the server's words; an answer out of sequence in words that say what to do.
    Support().DispatchEvent(new TErrorEvent(evError, 1, Cp("Сервер отказал")));
    Support().DispatchEvent(new TErrorEvent(evError, 0, Cp("Второй отказ")));
    EXPECT_EQ(Boxes(), (QStringList{QStringLiteral("Ошибка: Сервер отказал"),
                                    QStringLiteral("Ошибка: Этот ответ относится к другому "
                                                   "запросу: создайте новый исходящий файл и "
                                                   "отправьте его")}));
    // A failed post ends in the support system's own question, not in a box of the panel.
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
    EXPECT_EQ(panel.LogLabel->FullText(),
              QStringLiteral("<font size=\"20\" color=\"red\">Обновление запрещено</font>"));
    EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(StatePanelTest, NoticeLongerThanTheStripIsCutAtAWordAndReadableWhole) {
    TAppStatePanel &panel = Panel();
    const QString notice =
        QStringLiteral("ApplicationUpdateModule : Не удалось записать пакет обновления в папку "
                       "updates: недостаточно места на диске. Освободите место или обратитесь к "
                       "администратору, затем повторите обновление.");
    Support().DispatchEvent(new TModuleNotifyEvent(evNotify, ToCp1251(notice)));
    TMessageLabel &label = *panel.LogLabel;
    EXPECT_EQ(label.FullText(), notice);
    ASSERT_TRUE(label.IsElided());
    const QString shown = label.text();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Cut after a whole word of the notice, and within the label.
    const QString kept = shown.chopped(1);
    EXPECT_TRUE(notice.startsWith(kept));
    EXPECT_TRUE(notice.at(kept.size()) == QLatin1Char(' ') ||
                notice.at(kept.size() + 1) == QLatin1Char(' '))
        << shown.toStdString();
    EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.contentsRect().width());
    EXPECT_TRUE(label.toolTip().contains(QStringLiteral("повторите обновление.")));

    // A click brings the whole text up at once.
    // (The offscreen platform takes the tip down again at once: its text is what is checked.)
    QTest::mouseClick(&label, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("обратитесь к администратору")));
    QToolTip::hideText();

    // A wider window shows it whole.
    panel.resize(2000, TAppStatePanel::PanelHeight);
    EXPECT_EQ(label.text(), notice);
    EXPECT_TRUE(label.toolTip().isEmpty());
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
        std::vector<std::string> attachments;
        const std::string sections =
            synctest::UpdateSection({{"update.zip", package}}, attachments);
        return MakePacket(
            AnswerXml("true", SyncTest::HeaderOf(request, "sessionTimeStamp"), "4", "12", sections),
            attachments);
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
    EXPECT_EQ(panel.LogLabel->text(), QStringLiteral("Приложение обновлено до версии: 1.1"));
    EXPECT_EQ(panel.StateLabel->text(), QString());
    EXPECT_EQ(panel.BackgroundColor(), TAppStatePanel::NormalColor());
    EXPECT_TRUE(Boxes().isEmpty());
    EXPECT_TRUE(Forms.empty());
}

TEST_F(StatePanelTest, FailedPostAsksAboutTheConnectionAndOpensTheWizardOnOk) {
    // The question names the reason when there are plainer words for it than the general ones.
    struct Case {
        const char *Name;
        std::string Url;
        QString Question;
    };
    const Case cases[] = {
        {"nothing listens", ClosedUrl(),
         QStringLiteral("Ошибка: Сервер не отвечает. \nЖелаете провести обновление приложения "
                        "вручную?")},
        {"no address", "0",
         QStringLiteral("Ошибка: Произошла ошибка подключения к серверу. \nЖелаете провести "
                        "обновление приложения вручную?")},
    };
    TAppConfig::Instance().WriteInteger("LastSMState", 1, true);
    TAppStatePanel &panel = Panel();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Forms.clear();
        TAppConfig::Instance().WriteString("SyncURL", c.Url, false);
        Script.Press(Dialogs::Button::Ok);
        QTest::mouseClick(panel.AvailableActionButton, Qt::LeftButton);
        ASSERT_TRUE(WaitForExchange(Support()));
        EXPECT_EQ(Boxes(), QStringList{c.Question});
        EXPECT_EQ(Forms, std::vector<std::string>{"offline wizard"});
        EXPECT_EQ(Support().GetState(), 1);
        EXPECT_EQ(panel.AvailableActionButton->text(), QStringLiteral("Обновиться..."));
    }

    // While an exchange runs, asking for another one says so and changes nothing.
    // It is information, not an error.
    Support().SetState(3);
    Support().StartSync(true);
    const QList<Dialogs::Shown> shown = Script.Shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, Dialogs::Kind::Message);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Информация"));
    EXPECT_EQ(shown[0].text, QStringLiteral("Программа обновляется в данный момент."));
    EXPECT_EQ(Support().GetState(), 3);
}

// Every exchange the user starts ends visibly, in words that say what happened and what to do;
// the strip is back to normal and keeps the reason in view. The timer's exchange says it on the
// strip only.
TEST_F(StatePanelTest, EveryFailedExchangeEndsWithPlainWordsOnlyTheUsersInABox) {
    enum class Way { Online, File };
    struct Case {
        const char *Name;
        Way How;
        int Status;         // of the server's answer (online)
        std::string Answer; // what the server sends, or the file the user picks
        const char *Words;
        bool Question; // a failed post asks whether to update by file
    };
    const std::string foreign = MakePacket(AnswerXml("true", "12345", "5", "77", ""));
    const Case cases[] = {
        {"garbage", Way::Online, 200, "<html>Service Unavailable</html>",
         "Сервер прислал ответ, который не удалось прочитать: повторите обновление позже", false},
        {"server error", Way::Online, 500, "oops", "Сервер ответил ошибкой (500)", true},
        {"not an answer file", Way::File, 0, "just text",
         "Файл не является ответом сервера: выберите входящий файл (.in), который сервер выдал в "
         "ответ на исходящий",
         false},
        {"answer of another request", Way::File, 0, foreign,
         "Этот ответ относится к другому запросу: создайте новый исходящий файл и отправьте его",
         false},
    };
    TAppStatePanel &panel = Panel();
    for (const bool timer : {false, true}) {
        for (const Case &c : cases) {
            if (timer && c.How == Way::File)
                continue; // the timer loads no files
            SCOPED_TRACE(std::string(c.Name) + (timer ? ", timer" : ", user"));
            const QString words = QString::fromUtf8(c.Words);
            const int before =
                c.How == Way::File ? TSyncState::AwaitingAnswer : TSyncState::Required;
            Support().SetState(before);
            std::unique_ptr<LoopbackPeer> peer;
            if (c.How == Way::Online) {
                peer = std::make_unique<LoopbackPeer>(
                    [&c](const std::string &) { return c.Answer; }, c.Status);
                TAppConfig::Instance().WriteString("SyncURL", peer->Url(), false);
                if (timer) {
                    Support().OnTimer();
                } else {
                    if (c.Question)
                        Script.Press(Dialogs::Button::Cancel);
                    QTest::mouseClick(panel.AvailableActionButton, Qt::LeftButton);
                }
                ASSERT_TRUE(WaitForExchange(Support()));
            } else {
                const QString file = AppDir.Path() + QStringLiteral("answer.in");
                WriteFile(ToCp1251(file), c.Answer);
                Script.ChooseFile(file);
                QTest::mouseClick(panel.AvailableActionButton, Qt::LeftButton);
            }
            const QStringList boxes = Boxes();
            if (timer) {
                EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" / ").toStdString();
            } else if (c.Question) {
                EXPECT_EQ(boxes, QStringList{QStringLiteral("Ошибка: ") + words +
                                             QStringLiteral(". \nЖелаете провести обновление "
                                                            "приложения вручную?")});
            } else {
                EXPECT_EQ(boxes, QStringList{QStringLiteral("Ошибка: ") + words});
            }
            EXPECT_EQ(Support().GetState(), before);
            EXPECT_EQ(panel.BackgroundColor(), TAppStatePanel::NormalColor());
            EXPECT_EQ(panel.StateLabel->FullText(), words);
            EXPECT_TRUE(Forms.empty());
        }
    }
}

// A silent server need not be waited for: "X" ends the exchange at once.
TEST_F(StatePanelTest, CancelEndsARunningOnlineExchangeAndReturnsToTheStateBefore) {
    SilentPeer silent;
    TAppConfig::Instance().WriteString("SyncURL", silent.Url(), false);
    TAppConfig::Instance().WriteInteger("LastSMState", 1, true);
    TAppStatePanel &panel = Panel();
    QTest::mouseClick(panel.AvailableActionButton, Qt::LeftButton);
    ASSERT_EQ(Support().GetState(), 3);
    ASSERT_TRUE(panel.CancelSyncButton->isVisible());
    const std::string request = Support().GetRequestFile();
    QTest::qWait(100); // the worker connects and sends

    QTest::mouseClick(panel.CancelSyncButton, Qt::LeftButton);
    EXPECT_EQ(Support().GetState(), 1);
    EXPECT_FALSE(Support().ExchangeRunning());
    EXPECT_FALSE(Exists(request));
    EXPECT_EQ(panel.AvailableActionButton->text(), QStringLiteral("Обновиться..."));
    EXPECT_FALSE(panel.CancelSyncButton->isVisible());
    EXPECT_EQ(panel.BackgroundColor(), TAppStatePanel::NormalColor());
    EXPECT_EQ(panel.LogLabel->FullText(), QStringLiteral("Обновление прервано"));
    QTest::qWait(200); // an aborted worker's completion would arrive now
    EXPECT_TRUE(Boxes().isEmpty());
    EXPECT_TRUE(Forms.empty());
    EXPECT_EQ(Support().GetState(), 1);
}

// While the installer holds the program, the strip says so and the cursor is busy.
TEST_F(StatePanelTest, InstallationShowsOnTheStripWithABusyCursor) {
    TAppStatePanel &panel = Panel();
    Support().SetState(3);
    ui_->InstallationRunning(true);
    EXPECT_EQ(panel.StateLabel->text(), QStringLiteral("Установка обновления..."));
    EXPECT_EQ(panel.BackgroundColor(), TAppStatePanel::BusyColor());
    EXPECT_FALSE(panel.CancelSyncButton->isVisible()) << "an installation cannot be abandoned";
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    ui_->InstallationRunning(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(panel.StateLabel->text(), QStringLiteral("Обновление программы"));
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
