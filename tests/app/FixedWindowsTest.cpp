// The program's fixed-size windows offer no maximise button, whatever the window manager.
#include "GuiFixture.h"
#include "app/AutorsForm.h"
#include "print/PrintForm.h"

namespace {

void ExpectFixedWithoutMaximise(const QWidget &window, bool minimise) {
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), minimise);
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
}

TEST_F(GuiTest, FixedWindowsOfferNoMaximiseButton) {
    {
        SCOPED_TRACE("main window");
        ExpectFixedWithoutMaximise(Window(), true);
    }
    {
        SCOPED_TRACE("authors");
        const TAutorsForm authors(&Window());
        ExpectFixedWithoutMaximise(authors, false);
    }
    {
        SCOPED_TRACE("print selection");
        ExpectFixedWithoutMaximise(*Window().PrintForm, true);
    }
}

} // namespace
