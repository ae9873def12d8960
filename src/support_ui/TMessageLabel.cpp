#include "support_ui/TMessageLabel.h"

#include <QTimer>

TMessageLabel::TMessageLabel(QWidget *parent, int interval)
    : TElidingLabel(parent), interval_(interval), timer_(new QTimer(this)) {
    // Notifications carry texts of the server and of packages: shown as characters, never as
    // markup.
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
        ShowText(queue_.dequeue());
    } else if (timer_->isActive()) {
        timer_->stop();
        ShowText(QString());
    }
}

bool TMessageLabel::IsShowing() const {
    return timer_->isActive();
}
