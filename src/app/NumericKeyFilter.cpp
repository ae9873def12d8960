#include "app/NumericKeyFilter.h"

#include "common/Cp1251.h"

namespace {

constexpr unsigned char Backspace = 8;

unsigned char LowSevenBits(QChar typed) {
    const std::string bytes = ToCp1251(QString(typed));
    return bytes.empty() ? 0 : static_cast<unsigned char>(bytes.front()) % 128;
}

} // namespace

KeyVerdict FilterNumericKey(QChar typed, NumericKeys keys, const QString &fieldText,
                            QChar separator) {
    const unsigned char c = LowSevenBits(typed);
    if ((c >= '0' && c <= '9') || c == Backspace)
        return {KeyVerdict::Accept, typed};
    if (keys == NumericKeys::Decimal && (c == ',' || c == '.')) {
        // The whole text counts, selected part included: a selection holding the separator does
        // not make room for a second one.
        if (fieldText.contains(separator))
            return {KeyVerdict::Discard, QChar()};
        return {KeyVerdict::Replace, separator};
    }
    return {KeyVerdict::Discard, QChar()};
}

std::optional<QString> TypedInsertion(const QString &pasted, NumericKeys keys,
                                      const QString &fieldText, int selectionStart,
                                      int selectionLength, int cursor, QChar separator) {
    if (pasted.isEmpty())
        return std::nullopt;
    QString text = fieldText;
    int at = selectionLength > 0 ? selectionStart : cursor;
    bool selectionPending = selectionLength > 0;
    QString inserted;
    for (QChar c : pasted) {
        // Backspace passes the key filter as an editing key, but pasted it is no keystroke.
        if (!c.isPrint())
            return std::nullopt;
        const KeyVerdict verdict = FilterNumericKey(c, keys, text, separator);
        if (verdict.action == KeyVerdict::Discard)
            return std::nullopt;
        const QChar typed = verdict.action == KeyVerdict::Replace ? verdict.replacement : c;
        if (selectionPending) {
            text.remove(selectionStart, selectionLength);
            selectionPending = false;
        }
        text.insert(at++, typed);
        inserted += typed;
    }
    return inserted;
}
