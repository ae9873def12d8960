#include "common/OutsideText.h"

#include "common/Cp1251.h"
#include "common/LogUtils.h"

std::string ShortForDisplay(const std::string &text, bool *cut) {
    std::size_t end = 0;
    std::size_t lines = 1;
    while (end < text.size() && end < kShownTextChars) {
        if (text[end] == '\n' && ++lines > kShownTextLines)
            break;
        ++end;
    }
    const bool shortened = end < text.size();
    if (cut)
        *cut = shortened;
    if (!shortened)
        return text;
    std::string shown = text.substr(0, end);
    while (!shown.empty() && (shown.back() == '\r' || shown.back() == '\n'))
        shown.pop_back();
    static const std::string ellipsis = Utf8ToCp1251("…");
    return shown + ellipsis;
}

std::string ShortForUser(const std::string &text, const std::string &source) {
    bool cut = false;
    std::string shown = ShortForDisplay(text, &cut);
    if (cut) {
        // The log travels to the support server as the error report: a text of megabytes is kept
        // to its first 64 KiB there too.
        constexpr std::size_t kLogged = 64 * 1024;
        WriteLog(2, source + text.substr(0, kLogged) +
                        (text.size() > kLogged
                             ? Utf8ToCp1251("… (всего ") + std::to_string(text.size()) +
                                   Utf8ToCp1251(" байт)")
                             : std::string()));
    }
    return shown;
}

std::string EscapeControls(const std::string &text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte != 127) {
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 0xF];
        }
    }
    return out;
}
