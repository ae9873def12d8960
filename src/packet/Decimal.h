#pragma once

#include <cstdint>
#include <string>

// The packet's numbers (header lengths, sizes, ids, session numbers) are plain decimal integers:
// digits, a minus sign at most, nothing else (no blanks, no "+", no hexadecimal), within 32 bits.
// A lenient reading would take a number the other end never wrote.

// Whether text is such a number; value receives it.
bool ParseDecimal(const std::string &text, int32_t &value);

// The number, or EConvertError with the message of the settings' integer conversion, so both
// read alike in the log.
int32_t DecimalToInt(const std::string &text);
