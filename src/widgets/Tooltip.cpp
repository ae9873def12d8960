#include "widgets/Tooltip.h"

#include <QFontMetrics>
#include <QStringList>

#include <algorithm>

QString WrappedTooltip(const QString &plain, const QFontMetrics &metrics, int maxWidth) {
    int widest = 0;
    for (const QString &line : plain.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int width = std::min(widest + 8, maxWidth);
    QString body = plain.toHtmlEscaped();
    body.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return QStringLiteral("<table width='%1'><tr><td>").arg(width) + body +
           QStringLiteral("</td></tr></table>");
}
