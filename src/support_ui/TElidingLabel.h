#pragma once

#include <QLabel>
#include <QString>

// A one-line label for texts that may be longer than it: such a text is cut at a word with "…",
// and the whole of it is then the label's tooltip, which a click brings up at once. Line breaks
// become blanks. Texts are plain, whatever they hold.
class TElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElidingLabel(QWidget *parent);

    // Shows the text, shortened to the label's width when it must be.
    void ShowText(const QString &text);
    // The text on display, whole; text() may hold it shortened.
    const QString &FullText() const { return full_; }
    // Whether the caption shows the text shortened.
    bool IsElided() const { return text() != full_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Fits the text on display into the label's width.
    void Fit();

    QString full_;
};
