// The set-up shared by the fixed-size windows: border without a maximise button, font, size, and
// the place in the middle of the screen.
#include "widgets/WindowSetup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(WindowSetup, FixedWindowOffersNoMaximiseButton) {
    struct Case {
        Qt::WindowType type;
        TitleButtons buttons;
        bool minimise;
    };
    for (const Case &c : {Case{Qt::Window, TitleButtons::MinimiseAndClose, true},
                          Case{Qt::Dialog, TitleButtons::Close, false},
                          Case{Qt::Dialog, TitleButtons::MinimiseAndClose, true}}) {
        SCOPED_TRACE(c.minimise ? "with minimise" : "close only");
        QWidget window;
        SetUpFixedWindow(window, {c.type, c.buttons, ProgramFont(), {300, 200}});
        const Qt::WindowFlags flags = window.windowFlags();
        EXPECT_EQ(window.windowType(), c.type);
        // Only with CustomizeWindowHint do the hints below decide the title bar's buttons.
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.minimise);
        EXPECT_EQ(window.size(), QSize(300, 200));
        EXPECT_EQ(window.minimumSize(), window.maximumSize());
        EXPECT_EQ(window.font().family(), "Times New Roman");
        EXPECT_EQ(window.font().pixelSize(), 16);
    }
}

TEST(WindowSetup, CentredOnTheScreen) {
    QWidget window;
    SetUpFixedWindow(window, {Qt::Window, TitleButtons::Close, FontOf("Sans", 11), {394, 32}});
    EXPECT_EQ(window.font().pixelSize(), 11);
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    window.move(screen->availableGeometry().topLeft());
    CentreOnScreen(window, screen);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint offCentre = window.frameGeometry().center() - screen->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 10) << offCentre.x() << "," << offCentre.y();
}

} // namespace
