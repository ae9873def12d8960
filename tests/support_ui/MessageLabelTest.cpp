#include "support_ui/TMessageLabel.h"

#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The ticks are driven by hand (ShowNext is the timer's handler), so the order of what the label
// shows is checked without waiting for time to pass.
TEST(MessageLabel, ShowsQueuedMessagesOneAfterAnotherThenClearsItself) {
    QWidget owner;
    TMessageLabel label(&owner, 6000);
    EXPECT_EQ(label.Timer()->interval(), 6000);
    EXPECT_FALSE(label.IsShowing());

    label.AddMessage(QStringLiteral("one"));
    label.AddMessage(QStringLiteral("two"));
    label.AddMessage(QStringLiteral("three"));
    EXPECT_EQ(label.text(), QStringLiteral("one")); // the first at once
    EXPECT_TRUE(label.IsShowing());

    label.ShowNext();
    EXPECT_EQ(label.text(), QStringLiteral("two"));
    // A message added while another shows waits its turn.
    label.AddMessage(QStringLiteral("four"));
    EXPECT_EQ(label.text(), QStringLiteral("two"));

    label.ShowNext();
    EXPECT_EQ(label.text(), QStringLiteral("three"));
    label.ShowNext();
    EXPECT_EQ(label.text(), QStringLiteral("four"));
    label.ShowNext();
    EXPECT_EQ(label.text(), QString());
    EXPECT_FALSE(label.IsShowing());

    // Idle: a tick changes nothing, and a new message shows at once.
    label.setText(QStringLiteral("set elsewhere"));
    label.ShowNext();
    EXPECT_EQ(label.text(), QStringLiteral("set elsewhere"));
    label.AddMessage(QStringLiteral("five"));
    EXPECT_EQ(label.text(), QStringLiteral("five"));
    EXPECT_TRUE(label.IsShowing());
}

} // namespace
