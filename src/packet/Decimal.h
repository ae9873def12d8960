#pragma once

#include <cstdint>
#include <string>

// The packet's numbers (header lengths, sizes, ids, session numbers) are plain decimal integers:
// digits, a minus sign at most, nothing else (no blanks, no "+", no hexadecimal), within 32 bits.
// A lenient reading would take a number the other end never wrote.
//
// Whether text is such a number; value receives it. Where a number is required, the caller
// raises the integer conversion's failure (ThrowNotInteger, common/Convert.h) for a "no".
bool ParseDecimal(const std::string &text, int32_t &value);
