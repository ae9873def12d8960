#pragma once

#include <QString>
#include <string>
#include <string_view>

// Code page 1251 is the byte encoding of every text that reaches a file or the wire; widget code
// holds QString. These two are the only crossing points between the two worlds.

// Bytes in code page 1251 to Unicode. Every byte maps to one character, so the round trip is exact.
QString FromCp1251(std::string_view bytes);

// Unicode to code page 1251, one byte per character: a character that the code page lacks
// (a surrogate pair counts as one character) becomes "?".
std::string ToCp1251(const QString &text);

// A UTF-8 literal of the source (a Russian message, say) in code page 1251.
inline std::string Utf8ToCp1251(const char *utf8) {
    return ToCp1251(QString::fromUtf8(utf8));
}
