#include "common/CyrillicRefs.h"

namespace {

constexpr std::size_t kRefLength = 7; // "&#x" + three hex digits + ";"

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F') // the server writes capitals; a small letter is not a match
        return c - 'A' + 10;
    return -1;
}

// The code page 1251 byte of a reference's code point, or -1 when it is not a Cyrillic letter
// of the code page's main block (А-Я, а-я, Ё, ё).
int LetterByte(const char *digits) {
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        const int digit = HexDigit(digits[i]);
        if (digit < 0)
            return -1;
        code = code * 16 + digit;
    }
    if (code >= 0x410 && code <= 0x44F)
        return 0xC0 + (code - 0x410);
    if (code == 0x401)
        return 0xA8;
    if (code == 0x451)
        return 0xB8;
    return -1;
}

// The letter's code point for a code page 1251 byte, or 0 when the byte is no Cyrillic letter.
int LetterCode(unsigned char byte) {
    if (byte >= 0xC0)
        return 0x410 + (byte - 0xC0);
    if (byte == 0xA8)
        return 0x401;
    if (byte == 0xB8)
        return 0x451;
    return 0;
}

} // namespace

std::string DecodeCyrillicRefs(const std::string &text) {
    std::string out = text;
    out.resize(DecodeCyrillicRefsInPlace(out.data(), out.size()));
    return out;
}

std::size_t DecodeCyrillicRefsInPlace(char *text, std::size_t size) {
    // A reference becomes one byte or none, so what is written never overtakes what is read.
    std::size_t write = 0;
    std::size_t read = 0;
    while (read < size) {
        if (read + kRefLength <= size && text[read] == '&' && text[read + 1] == '#' &&
            text[read + 2] == 'x' && text[read + 6] == ';') {
            const int byte = LetterByte(text + read + 3);
            if (byte >= 0)
                text[write++] = static_cast<char>(byte);
            read += kRefLength;
        } else {
            text[write++] = text[read++];
        }
    }
    return write;
}

std::string EncodeCyrillicRefs(const std::string &text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const int code = LetterCode(static_cast<unsigned char>(c));
        if (code == 0) {
            out += c;
            continue;
        }
        out += "&#x";
        out += digits[(code >> 8) & 0xF];
        out += digits[(code >> 4) & 0xF];
        out += digits[code & 0xF];
        out += ';';
    }
    return out;
}
