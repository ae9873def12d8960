#pragma once

#include <QFrame>
#include <QList>
#include <QStringList>

class QLabel;
class QScrollBar;

// The safety indicators that hold, one red line each, and nothing when none does. It only shows:
// it takes no focus, opens nothing and changes no number.
//
// The frame takes whatever height its tab leaves free. When more lines hold than fit, it shows
// as many as fit and a scroll bar beside them (the mouse wheel scrolls too); lines out of view
// are hidden, never cut in half or drawn over another control.
class SafetyIndicatorsFrame : public QFrame {
    Q_OBJECT
public:
    SafetyIndicatorsFrame(const QString &name, QWidget *parent);

    // Shows exactly these lines, in this order, from the first.
    void ShowLines(const QStringList &lines);
    // Every line that holds, also those scrolled out of view.
    QStringList Lines() const { return lines_; }
    // How many lines the frame's height shows at once (at least one).
    int LinesInView() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The lines' type: a little smaller than the window's, so that the longest line fits the
    // width of a tab.
    static constexpr int LinePixelSize = 14;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int LineHeight() const;
    void Arrange();

    QStringList lines_;
    QList<QLabel *> labels_; // one per line; created as needed
    QScrollBar *scroll_;
};
