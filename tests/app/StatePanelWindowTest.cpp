#include "GuiFixture.h"

#include "common/TAppConfig.h"
#include "support/SyncTestKit.h"
#include "support_ui/TAppStatePanel.h"
#include "support_ui/TElidingLabel.h"
#include "sync/TAppSupportSystem.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Every visible control of the window, on every tab: inside the window, below the support strip,
// and at least as large as it asks to be, so nothing of the calculator is covered or clipped.
TEST_F(GuiTest, SupportStripSitsOnTopAndLeavesTheWholeCalculatorUncovered) {
    TAppStatePanel *panel = Window().AppStatePanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), QRect(0, 0, Window().width(), TAppStatePanel::PanelHeight));
    EXPECT_TRUE(panel->isVisible());

    for (int tab = 0; tab < Window().PageControl1->count(); ++tab) {
        Window().PageControl1->setCurrentIndex(tab);
        Window().layout()->activate();
        QCoreApplication::processEvents();
        const QString page = Window().PageControl1->widget(tab)->objectName();
        for (QWidget *child : Window().findChildren<QWidget *>()) {
            if (!child->isVisible() || panel->isAncestorOf(child) || child == panel)
                continue;
            if (child->isWindow())
                continue;
            const QRect inWindow(child->mapTo(&Window(), QPoint(0, 0)), child->size());
            const std::string name =
                (page + "/" + child->objectName() + " " + child->metaObject()->className())
                    .toStdString();
            EXPECT_TRUE(Window().rect().contains(inWindow)) << name;
            // Not cut off by whatever holds it either (a tab page, a group box).
            EXPECT_TRUE(child->parentWidget()->rect().contains(child->geometry())) << name;
            EXPECT_GE(inWindow.top(), TAppStatePanel::PanelHeight) << name;
            // Controls of a fixed size were given it on purpose; the others must get what they
            // need.
            const QSize wanted = child->minimumSizeHint();
            const bool fixed = child->minimumSize() == child->maximumSize();
            if (wanted.isValid() && !fixed) {
                EXPECT_GE(child->height(), wanted.height()) << name;
                EXPECT_GE(child->width(), wanted.width()) << name;
            }
        }
    }
    Window().PageControl1->setCurrentIndex(0);
}

} // namespace

namespace {

// Closing the window ends the program: an exchange still running is aborted at once, nothing of
// it comes back afterwards, and the next start finds an exchange required.
TEST_F(GuiTest, ClosingTheWindowDuringAnExchangeAbortsItAndLeavesItRequired) {
    synctest::SilentPeer peer;
    TAppConfig &config = TAppConfig::Instance();
    config.WriteString("SyncURL", peer.Url(), false);
    config.WriteBool("UserInfoEntered", true, true);
    TAppSupportSystem &support = Window().Support();
    support.RequireSync();
    QTest::mouseClick(Window().AppStatePanel->AvailableActionButton, Qt::LeftButton);
    ASSERT_EQ(support.GetState(), 3);
    QTest::qWait(100); // the worker connects and sends

    EXPECT_TRUE(Window().close());
    EXPECT_FALSE(support.ExchangeRunning());
    QTest::qWait(100); // an aborted worker's completion would arrive now
    EXPECT_EQ(config.ReadInteger("LastSMState", -1, true), 3);
    EXPECT_TRUE(Messages().isEmpty());

    // The next start: a window of its own, with a support system of its own.
    TNutriFrom next;
    EXPECT_EQ(next.Support().GetState(), 1);
}

} // namespace

namespace {

// A timer exchange that fails while the doctor types opens no window and takes no key: every
// key typed before and after lands in the field, and the strip says what happened.
TEST_F(GuiTest, KeysTypedWhileATimerExchangeFailsAllLandInTheField) {
    TAppConfig &config = TAppConfig::Instance();
    config.WriteString("SyncURL", synctest::ClosedUrl(), false);
    config.WriteBool("UserInfoEntered", true, true);
    TAppSupportSystem &support = Window().Support();
    support.RequireSync();

    Type("e_NeedProtein_kg", QStringLiteral("3,"));
    support.GetTimer()->start(10); // the first check, sooner than at a real start
    QDeadlineTimer deadline(20000);
    while (support.LastFailure().empty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(support.LastFailure().empty());
    ASSERT_FALSE(support.ExchangeRunning());

    // Typed on where the focus is, as the keyboard does.
    QWidget *focus = QApplication::focusWidget();
    EXPECT_EQ(focus, Edit("e_NeedProtein_kg"));
    ASSERT_NE(focus, nullptr);
    QTest::keyClicks(focus, QStringLiteral("5"));
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_EQ(Text("e_NeedProtein_kg"), QStringLiteral("3,5"));
    EXPECT_EQ(QApplication::activeWindow(), &Window());
    for (QWidget *window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible() && window != &Window())
            << window->objectName().toStdString();

    TAppStatePanel *panel = Window().AppStatePanel;
    EXPECT_EQ(panel->StateLabel->text(), QStringLiteral("Сервер не отвечает"));
    EXPECT_TRUE(panel->AvailableActionButton->isVisible());
    EXPECT_EQ(panel->AvailableActionButton->text(), QStringLiteral("Обновиться..."));
    EXPECT_EQ(support.GetState(), 1);
    EXPECT_TRUE(Messages().isEmpty());
}

} // namespace
