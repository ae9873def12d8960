#include "support_ui/TElidingLabel.h"

#include "widgets/Tooltip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>

namespace {

const QChar Ellipsis(0x2026);

// The text cut to the width at the end of a word, with "…" after it; a single word longer than
// the width is cut where it must be.
QString ElideAtWord(const QString &text, const QFontMetrics &metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString cut = metrics.elidedText(text, Qt::ElideRight, width);
    QString kept = cut.left(cut.size() - 1); // without its "…"
    if (kept.size() < text.size() && !text.at(kept.size()).isSpace()) {
        const qsizetype blank = kept.lastIndexOf(QLatin1Char(' '));
        if (blank > 0)
            kept.truncate(blank);
    }
    while (!kept.isEmpty() && (kept.back().isSpace() || kept.back().isPunct()))
        kept.chop(1);
    return kept + Ellipsis;
}

} // namespace

TElidingLabel::TElidingLabel(QWidget *parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void TElidingLabel::ShowText(const QString &text) {
    // One line: the strip has room for no more.
    full_ = text;
    full_.replace(QLatin1String("\r\n"), QLatin1String(" "));
    full_.replace(QLatin1Char('\n'), QLatin1Char(' '));
    full_.replace(QLatin1Char('\r'), QLatin1Char(' '));
    Fit();
}

void TElidingLabel::Fit() {
    const QString shown = ElideAtWord(full_, fontMetrics(), contentsRect().width());
    setText(shown);
    const bool elided = shown != full_;
    setToolTip(elided ? WrappedTooltip(full_, fontMetrics()) : QString());
    setCursor(elided ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!elided && QToolTip::isVisible() && underMouse())
        QToolTip::hideText();
}

void TElidingLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    Fit();
}

void TElidingLabel::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Fit();
}

void TElidingLabel::mouseReleaseEvent(QMouseEvent *event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !IsElided())
        return;
    // A click takes down a tooltip that is up; the whole text comes once the click is over.
    QTimer::singleShot(0, this, [this] {
        if (IsElided())
            QToolTip::showText(mapToGlobal(QPoint(0, height())), toolTip(), this);
    });
}
