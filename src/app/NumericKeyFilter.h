#pragma once

#include <QChar>
#include <QString>

#include <optional>

// Which characters a numeric field admits: every field takes digits; decimal fields also take
// one decimal separator.
enum class NumericKeys { Digits, Decimal };

struct KeyVerdict {
    enum Action { Accept, Replace, Discard };
    Action action;
    QChar replacement; // the character to insert instead, for Replace
};

// Decides what a typed character does in a numeric field holding `fieldText`. The test runs on
// the low seven bits of the character's code page 1251 byte, so a Cyrillic letter typed on a
// Russian layout is refused while "," and "." both type the user's separator, at most once.
KeyVerdict FilterNumericKey(QChar typed, NumericKeys keys, const QString &fieldText,
                            QChar separator);

// What typing `pasted` key by key would insert into a numeric field holding `fieldText`, the
// first key replacing the selection (`selectionStart`, `selectionLength`; no selection inserts at
// `cursor`). Nothing when a single character of it would be discarded, or is no character at all
// (a line break, a tab): a paste is taken whole or not at all, so that what arrives in the field
// is never a silently shortened number.
std::optional<QString> TypedInsertion(const QString &pasted, NumericKeys keys,
                                      const QString &fieldText, int selectionStart,
                                      int selectionLength, int cursor, QChar separator);
