#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <QString>

// A one-line edit that admits only the characters of a fixed set. Every way text gets in counts:
// typing, pasting (keyboard, context menu, middle button) and dropping. A paste or drop holding a
// single character outside the set is refused whole, so what reaches the field is never a silently
// shortened copy of what the user meant. Texts set by the program (stored values) are not checked.
class TCharSetEdit : public QLineEdit {
    Q_OBJECT
public:
    TCharSetEdit(const QString &accepted, QWidget *parent);

    const QString &AcceptedCharacters() const { return accepted_; }
    // Whether every character of text is in the set (false for an empty text).
    bool Accepts(const QString &text) const;
    // Inserts text at the cursor, replacing the selection, when the set admits all of it; true
    // when it went in.
    bool InsertAsTyped(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void PasteAsTyped(QClipboard::Mode mode);

    QString accepted_;
};
