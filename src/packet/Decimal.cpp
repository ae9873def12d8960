#include "packet/Decimal.h"

#include <charconv>

bool ParseDecimal(const std::string &text, int32_t &value) {
    const char *first = text.data();
    const char *last = text.data() + text.size();
    const char *digits = first != last && *first == '-' ? first + 1 : first;
    if (digits == last || *digits < '0' || *digits > '9')
        return false;
    int32_t parsed = 0;
    const auto [end, error] = std::from_chars(first, last, parsed, 10);
    if (error != std::errc() || end != last)
        return false;
    value = parsed;
    return true;
}
