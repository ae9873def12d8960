// Tooltips of texts that come from outside: shown as the characters they are, wrapped.
#include "widgets/Tooltip.h"

#include <QFont>
#include <QFontMetrics>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

TEST(Tooltip, TextIsShownAsItsCharactersWithItsLineBreaksAndAWidthToWrapAt) {
    const QFontMetrics metrics{QFont()};
    const QString tip =
        WrappedTooltip(QStringLiteral("<img src='x'> & <a href='y'>link</a>\nline two"), metrics);
    // Rendered as rich text: the markup is text, the break a break.
    QTextDocument document;
    document.setHtml(tip);
    EXPECT_EQ(document.toPlainText().trimmed(),
              QStringLiteral("<img src='x'> & <a href='y'>link</a>\nline two"));
    EXPECT_TRUE(tip.contains(QStringLiteral("width=")));

    // A long text wraps at the limit instead of running off the screen.
    const QString longTip = WrappedTooltip(QString(400, QLatin1Char('x')), metrics, 300);
    EXPECT_TRUE(longTip.contains(QStringLiteral("width='300'")));
}

} // namespace
