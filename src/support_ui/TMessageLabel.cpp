#include "support_ui/TMessageLabel.h"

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

// The tooltip wraps a long text only when it is rich text; the message is escaped, so whatever
// it holds is shown as the characters it is.
QString TooltipOf(const QString &text) {
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

} // namespace

TMessageLabel::TMessageLabel(QWidget *parent, int interval)
    : QLabel(parent), interval_(interval), timer_(new QTimer(this)) {
    setTextFormat(Qt::PlainText);
    timer_->setInterval(interval_);
    connect(timer_, &QTimer::timeout, this, &TMessageLabel::ShowNext);
}

void TMessageLabel::AddMessage(const QString &text) {
    queue_.enqueue(text);
    // A message that arrives while another is showing waits for its turn; restarting the timer
    // would cut the current one short.
    if (!timer_->isActive()) {
        timer_->start();
        ShowNext();
    }
}

void TMessageLabel::ShowNext() {
    if (!queue_.isEmpty()) {
        Show(queue_.dequeue());
    } else if (timer_->isActive()) {
        timer_->stop();
        Show(QString());
    }
}

bool TMessageLabel::IsShowing() const {
    return timer_->isActive();
}

void TMessageLabel::Show(const QString &text) {
    // One line: the label has room for no more.
    full_ = text;
    full_.replace(QLatin1String("\r\n"), QLatin1String(" "));
    full_.replace(QLatin1Char('\n'), QLatin1Char(' '));
    full_.replace(QLatin1Char('\r'), QLatin1Char(' '));
    Fit();
}

void TMessageLabel::Fit() {
    const QString shown = ElideAtWord(full_, fontMetrics(), contentsRect().width());
    setText(shown);
    const bool elided = shown != full_;
    setToolTip(elided ? TooltipOf(full_) : QString());
    setCursor(elided ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!elided && QToolTip::isVisible() && underMouse())
        QToolTip::hideText();
}

void TMessageLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    Fit();
}

void TMessageLabel::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Fit();
}

void TMessageLabel::mouseReleaseEvent(QMouseEvent *event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && IsElided())
        QToolTip::showText(mapToGlobal(QPoint(0, height())), toolTip(), this);
}
