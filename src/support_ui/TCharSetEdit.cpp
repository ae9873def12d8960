#include "support_ui/TCharSetEdit.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <memory>

TCharSetEdit::TCharSetEdit(const QString &accepted, QWidget *parent)
    : QLineEdit(parent), accepted_(accepted) {}

bool TCharSetEdit::Accepts(const QString &text) const {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!accepted_.contains(c))
            return false;
    return true;
}

bool TCharSetEdit::InsertAsTyped(const QString &text) {
    if (isReadOnly() || !Accepts(text))
        return false;
    insert(text); // replaces the selection; one step to undo
    return true;
}

void TCharSetEdit::PasteAsTyped(QClipboard::Mode mode) {
    InsertAsTyped(QGuiApplication::clipboard()->text(mode));
}

void TCharSetEdit::keyPressEvent(QKeyEvent *event) {
    if (event->matches(QKeySequence::Paste)) {
        PasteAsTyped(QClipboard::Clipboard);
        event->accept();
        return;
    }
    for (QKeySequence::StandardKey command :
         {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Undo,
          QKeySequence::Redo})
        if (event->matches(command)) {
            QLineEdit::keyPressEvent(event);
            return;
        }
    const QString typed = event->text();
    // Keys that type no character (arrows, Home, Delete, Tab, Backspace) edit and move as usual.
    if (typed.isEmpty() || !typed.front().isPrint()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (Accepts(typed))
        QLineEdit::keyPressEvent(event);
    else
        event->accept(); // refused: the key goes nowhere else either
}

void TCharSetEdit::contextMenuEvent(QContextMenuEvent *event) {
    const std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // The entry is known by its text, translated as the edit translates it.
    const QString pasteText = QLineEdit::tr("&Paste");
    for (QAction *action : menu->actions()) {
        if (!action->text().startsWith(pasteText))
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this] { PasteAsTyped(QClipboard::Clipboard); });
    }
    menu->exec(event->globalPos());
}

void TCharSetEdit::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        PasteAsTyped(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TCharSetEdit::dragEnterEvent(QDragEnterEvent *event) {
    if (isReadOnly() || !event->mimeData()->hasText() || !Accepts(event->mimeData()->text())) {
        event->ignore();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void TCharSetEdit::dragMoveEvent(QDragMoveEvent *event) {
    if (isReadOnly() || !event->mimeData()->hasText() || !Accepts(event->mimeData()->text())) {
        event->ignore();
        return;
    }
    QLineEdit::dragMoveEvent(event);
}

void TCharSetEdit::dropEvent(QDropEvent *event) {
    if (isReadOnly() || !event->mimeData()->hasText() || !Accepts(event->mimeData()->text())) {
        event->ignore();
        return;
    }
    QLineEdit::dropEvent(event);
}

void TCharSetEdit::inputMethodEvent(QInputMethodEvent *event) {
    // A composed text (input method, on-screen keyboard) is typing too.
    const QString committed = event->commitString();
    if (!committed.isEmpty() && !Accepts(committed)) {
        QInputMethodEvent refused(event->preeditString(), event->attributes());
        refused.setCommitString(QString(), event->replacementStart(), event->replacementLength());
        QLineEdit::inputMethodEvent(&refused);
        return;
    }
    QLineEdit::inputMethodEvent(event);
}
