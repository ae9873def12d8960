#pragma once

#include <QLabel>
#include <QQueue>
#include <QString>

class QTimer;

// A label that shows queued messages one after another, each for Interval milliseconds, and
// clears itself when the queue has run out.
//
// A message is shown on one line. One longer than the label is cut at a word with "…"; the whole
// text is then its tooltip and comes up at once when the label is clicked, so nothing of it is
// lost to the width of the window. Messages are plain text, whatever they hold.
class TMessageLabel : public QLabel {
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
    // The message on display, whole; text() may hold it shortened.
    const QString &FullText() const { return full_; }
    // Whether the caption shows the message shortened.
    bool IsElided() const { return text() != full_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void Show(const QString &text);
    // Fits the message on display into the label's width.
    void Fit();

    int interval_;
    QTimer *timer_;
    QQueue<QString> queue_;
    QString full_;
};
