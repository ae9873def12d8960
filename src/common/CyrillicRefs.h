#pragma once

#include <cstddef>
#include <string>

// Replaces every seven-character reference "&#xHHH;" of a Cyrillic letter (А-я, Ё, ё; hex digits
// in capitals) by the letter's code page 1251 byte. A reference of that shape that is not such a
// letter is dropped; everything else, other references included, passes unchanged.
std::string DecodeCyrillicRefs(const std::string &text);
// The same on the size bytes at text themselves, without a second copy (a packet's XML block may
// be megabytes); returns the decoded length.
std::size_t DecodeCyrillicRefsInPlace(char *text, std::size_t size);

// The other way: every Cyrillic letter of the code page (А-я, Ё, ё) becomes its seven-character
// reference ("&#x41F;", hex digits in capitals); every other byte passes unchanged. What this
// writes, DecodeCyrillicRefs reads back byte for byte.
std::string EncodeCyrillicRefs(const std::string &text);
