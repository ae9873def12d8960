#include "support_ui/TCharSetEdit.h"

#include "widgets/Tooltip.h"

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
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <memory>

namespace {

// "a", "a и b", "a, b и c".
QString ListInWords(const QStringList &parts) {
    if (parts.size() < 2)
        return parts.join(QString());
    return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" и ") +
           parts.back();
}

// A refused character as the user can recognise it in a tooltip.
QString Shown(QChar c) {
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
        return QStringLiteral("перевод строки");
    if (c == QLatin1Char('\t'))
        return QStringLiteral("табуляция");
    if (c == QLatin1Char(' '))
        return QStringLiteral("пробел");
    if (!c.isPrint())
        return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("«") + c + QStringLiteral("»");
}

// The background of a field that has just refused something.
const QColor RefusedColour(255, 190, 190);

} // namespace

TCharSetEdit::TCharSetEdit(const QString &accepted, QWidget *parent)
    : QLineEdit(parent), accepted_(accepted), flash_(new QTimer(this)) {
    flash_->setSingleShot(true);
    flash_->setInterval(FlashMs);
    connect(flash_, &QTimer::timeout, this, [this] { setPalette(normal_); });
}

QString TCharSetEdit::Description() const {
    bool cyrillic = false;
    bool latin = false;
    bool digits = false;
    bool blank = false;
    QStringList signs;
    for (QChar c : accepted_) {
        if (c.isDigit())
            digits = true;
        else if (c.isLetter() && c.script() == QChar::Script_Cyrillic)
            cyrillic = true;
        else if (c.isLetter() && c.script() == QChar::Script_Latin)
            latin = true;
        else if (c == QLatin1Char(' '))
            blank = true;
        else
            signs << QString(c);
    }
    QStringList parts;
    if (cyrillic && latin)
        parts << QStringLiteral("русские и латинские буквы");
    else if (cyrillic)
        parts << QStringLiteral("русские буквы");
    else if (latin)
        parts << QStringLiteral("латинские буквы");
    if (digits)
        parts << QStringLiteral("цифры");
    if (blank)
        parts << QStringLiteral("пробел");
    if (!signs.isEmpty())
        parts << QStringLiteral("знаки ") + signs.join(QLatin1Char(' '));
    if (parts.size() == 1 && digits)
        return QStringLiteral("только цифры");
    return ListInWords(parts);
}

bool TCharSetEdit::IsFlashing() const {
    return flash_->isActive();
}

void TCharSetEdit::Refuse(const QString &text) {
    QStringList refused;
    for (QChar c : text)
        if (!accepted_.contains(c) && !refused.contains(Shown(c)))
            refused << Shown(c);
    QString message;
    if (text.size() == 1)
        message = QStringLiteral("Символ %1 в этом поле не принимается.").arg(refused.join(", "));
    else if (refused.isEmpty())
        message = QStringLiteral("Вставлять здесь нечего: текст пуст.");
    else
        message = QStringLiteral("Текст не вставлен: в нем есть %1.").arg(refused.join(", "));
    // No full stop after the description: it may end in one of the signs it lists.
    message += QStringLiteral("\nПоле принимает: ") + Description();

    if (!flash_->isActive())
        normal_ = palette();
    QPalette colours = normal_;
    colours.setColor(QPalette::Base, RefusedColour);
    setPalette(colours);
    flash_->start();
    QToolTip::showText(mapToGlobal(QPoint(0, height())),
                       WrappedTooltip(message, fontMetrics(), std::max(width(), 360)), this, rect(),
                       5000);
    emit Refused(message);
}

bool TCharSetEdit::Accepts(const QString &text) const {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!accepted_.contains(c))
            return false;
    return true;
}

bool TCharSetEdit::InsertAsTyped(const QString &text) {
    if (isReadOnly())
        return false;
    if (!Accepts(text)) {
        Refuse(text);
        return false;
    }
    insert(text); // replaces the selection; one step to undo
    return true;
}

bool TCharSetEdit::InsertPasted(const QString &text) {
    return InsertAsTyped(text.trimmed());
}

void TCharSetEdit::PasteAsTyped(QClipboard::Mode mode) {
    InsertPasted(QGuiApplication::clipboard()->text(mode));
}

bool TCharSetEdit::AcceptsDrop(const QMimeData *data) const {
    return !isReadOnly() && data->hasText() && Accepts(data->text().trimmed());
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
    if (Accepts(typed)) {
        QLineEdit::keyPressEvent(event);
    } else {
        event->accept(); // refused: the key goes nowhere else either
        if (!isReadOnly())
            Refuse(typed);
    }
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

// A text the field refuses is refused while it is dragged over it: the cursor shows it.
void TCharSetEdit::dragEnterEvent(QDragEnterEvent *event) {
    if (!AcceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void TCharSetEdit::dragMoveEvent(QDragMoveEvent *event) {
    if (!AcceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    QLineEdit::dragMoveEvent(event);
}

void TCharSetEdit::dropEvent(QDropEvent *event) {
    if (!AcceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    const QString text = event->mimeData()->text();
    if (text == text.trimmed()) {
        QLineEdit::dropEvent(event);
        return;
    }
    // Without what surrounds it, at the place it was dropped.
    deselect();
    setCursorPosition(cursorPositionAt(event->position().toPoint()));
    insert(text.trimmed());
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TCharSetEdit::inputMethodEvent(QInputMethodEvent *event) {
    // A composed text (input method, on-screen keyboard) is typing too.
    const QString committed = event->commitString();
    if (!committed.isEmpty() && !Accepts(committed)) {
        QInputMethodEvent refused(event->preeditString(), event->attributes());
        refused.setCommitString(QString(), event->replacementStart(), event->replacementLength());
        QLineEdit::inputMethodEvent(&refused);
        if (!isReadOnly())
            Refuse(committed);
        return;
    }
    QLineEdit::inputMethodEvent(event);
}
