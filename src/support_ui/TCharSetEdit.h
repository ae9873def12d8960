#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <QPalette>
#include <QString>

class QTimer;

// A one-line edit that admits only the characters of a fixed set. Every way text gets in counts:
// typing, pasting (keyboard, context menu, middle button) and dropping. A pasted or dropped text
// is judged without the blanks and line breaks around it, which come along with most copies; one
// that still holds a single character outside the set is refused whole, so what reaches the field
// is never a silently shortened copy of what the user meant. A refused key or paste is never
// silent: the field flashes and a tooltip names what was refused and what the field takes. Texts
// set by the program (stored values) are not checked.
class TCharSetEdit : public QLineEdit {
    Q_OBJECT
public:
    // How long a refused key or paste colours the field.
    static constexpr int FlashMs = 400;

    TCharSetEdit(const QString &accepted, QWidget *parent);

    const QString &AcceptedCharacters() const { return accepted_; }
    // What the field takes, in words ("русские и латинские буквы, цифры, пробел и знаки , . -").
    QString Description() const;
    // Whether every character of text is in the set (false for an empty text).
    bool Accepts(const QString &text) const;
    // Inserts text at the cursor, replacing the selection, when the set admits all of it; true
    // when it went in. A refusal is shown.
    bool InsertAsTyped(const QString &text);
    // Inserts a pasted text as InsertAsTyped does, without the blanks and line breaks around it.
    bool InsertPasted(const QString &text);
    // Whether the field is showing a refusal just now.
    bool IsFlashing() const;

signals:
    // A key or paste was refused; message is what the tooltip says.
    void Refused(const QString &message);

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
    // Whether a dragged or dropped text may go in.
    bool AcceptsDrop(const QMimeData *data) const;
    // Flashes the field and shows why the text did not go in.
    void Refuse(const QString &text);

    QString accepted_;
    QTimer *flash_;
    QPalette normal_; // the colours to return to after a flash
};
