#pragma once

#include "support_ui/TElidingLabel.h"

#include <QQueue>
#include <QString>

class QTimer;

// A label that shows queued messages one after another, each for Interval milliseconds, and
// clears itself when the queue has run out. A message longer than the label is cut at a word
// and readable whole on hover and on click (TElidingLabel).
class TMessageLabel : public TElidingLabel {
    Q_OBJECT
public:
    TMessageLabel(QWidget *parent, int interval);

    // Queues the text; shows it at once when the label is idle, otherwise after the messages
    // before it.
    void AddMessage(const QString &text);
    // Shows the next queued message; with none left, stops and clears the caption (when it was
    // showing).
    void ShowNext();

    int Interval() const { return interval_; }
    bool IsShowing() const;
    int QueuedCount() const { return static_cast<int>(queue_.size()); }
    QTimer *Timer() const { return timer_; }

private:
    int interval_;
    QTimer *timer_;
    QQueue<QString> queue_;
};
