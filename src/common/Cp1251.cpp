#include "common/Cp1251.h"

#include <QStringDecoder>

#include <array>
#include <vector>

namespace {

// The code page as two tables, made once from Qt's converter. The converter alone will not do
// for the way back: it silently skips characters such as U+200B and U+FEFF that the code page
// lacks, so the text would lose characters; here every character becomes exactly one byte.
struct TCodePage {
    std::array<char16_t, 256> ToUnicode{};
    std::vector<short> FromUnicode = std::vector<short>(0x10000, -1); // -1: no byte

    TCodePage() {
        QStringDecoder decoder("windows-1251");
        for (int byte = 0; byte < 256; ++byte) {
            const char raw = static_cast<char>(byte);
            const QString one = decoder.decode(QByteArrayView(&raw, 1));
            // A byte the code page leaves undefined (0x98) keeps its own value as the character,
            // so every byte survives a round trip.
            char16_t unit = static_cast<char16_t>(byte);
            if (one.size() == 1 && one[0] != QChar::ReplacementCharacter)
                unit = one[0].unicode();
            ToUnicode[static_cast<std::size_t>(byte)] = unit;
            if (FromUnicode[unit] < 0)
                FromUnicode[unit] = static_cast<short>(byte);
        }
    }
};

const TCodePage &CodePage() {
    static const TCodePage table;
    return table;
}

} // namespace

QString FromCp1251(std::string_view bytes) {
    const TCodePage &table = CodePage();
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes)
        *out++ = QChar(table.ToUnicode[static_cast<unsigned char>(c)]);
    return text;
}

std::string ToCp1251(const QString &text) {
    const TCodePage &table = CodePage();
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is one character outside the code page: one "?".
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            result += '?';
            ++i;
            continue;
        }
        const short byte = table.FromUnicode[c.unicode()];
        result += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return result;
}
