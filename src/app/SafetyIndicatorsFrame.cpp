#include "app/SafetyIndicatorsFrame.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Dark red keeps its contrast on the light grey of the tab.
const QColor LineColour(0xB0, 0x00, 0x00);
constexpr int ScrollGap = 4;

} // namespace

SafetyIndicatorsFrame::SafetyIndicatorsFrame(const QString &name, QWidget *parent)
    : QFrame(parent), scroll_(new QScrollBar(Qt::Vertical, this)) {
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
    // Whatever height is left below the controls, and not a pixel more.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    QFont lineFont = font();
    lineFont.setPixelSize(LinePixelSize);
    setFont(lineFont);
    QPalette red = palette();
    red.setColor(QPalette::WindowText, LineColour);
    setPalette(red);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->hide();
    connect(scroll_, &QScrollBar::valueChanged, this, &SafetyIndicatorsFrame::Arrange);
}

int SafetyIndicatorsFrame::LineHeight() const {
    return QFontMetrics(font()).height() + 1;
}

int SafetyIndicatorsFrame::LinesInView() const {
    return std::max(1, height() / LineHeight());
}

QSize SafetyIndicatorsFrame::sizeHint() const {
    return {QFrame::sizeHint().width(), static_cast<int>(lines_.size()) * LineHeight()};
}

QSize SafetyIndicatorsFrame::minimumSizeHint() const {
    return {0, lines_.isEmpty() ? 0 : LineHeight()};
}

void SafetyIndicatorsFrame::ShowLines(const QStringList &lines) {
    lines_ = lines;
    while (labels_.size() < lines_.size()) {
        auto *label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setFocusPolicy(Qt::NoFocus);
        labels_.append(label);
    }
    for (int i = 0; i < lines_.size(); ++i)
        if (labels_[i]->text() != lines_[i])
            labels_[i]->setText(lines_[i]);
    scroll_->setValue(0);
    updateGeometry();
    Arrange();
}

void SafetyIndicatorsFrame::Arrange() {
    const int count = static_cast<int>(lines_.size());
    const int inView = LinesInView();
    const bool scrolls = count > inView;
    const int step = LineHeight();
    int textWidth = width();
    if (scrolls) {
        const int barWidth = scroll_->sizeHint().width();
        scroll_->setRange(0, count - inView);
        scroll_->setPageStep(inView);
        scroll_->setFixedSize(barWidth, inView * step);
        scroll_->move(width() - barWidth, 0);
        textWidth -= barWidth + ScrollGap;
    }
    scroll_->setVisible(scrolls);
    const int first = scrolls ? scroll_->value() : 0;
    for (int i = 0; i < labels_.size(); ++i) {
        QLabel *label = labels_[i];
        const bool shown = i < count && i >= first && i < first + inView;
        if (shown)
            label->setGeometry(0, (i - first) * step, textWidth, step);
        label->setVisible(shown);
    }
}

void SafetyIndicatorsFrame::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    Arrange();
}

void SafetyIndicatorsFrame::wheelEvent(QWheelEvent *event) {
    if (!scroll_->isVisible()) {
        QFrame::wheelEvent(event);
        return;
    }
    const int steps = event->angleDelta().y() / 120;
    scroll_->setValue(scroll_->value() - steps);
    event->accept();
}
