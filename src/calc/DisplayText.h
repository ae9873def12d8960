#pragma once

#include <ctime>
#include <string>

namespace velmora {

// Two decimals with the user's separator ("12,96"); empty for absent, zero and negative values
// (and anything not finite). Halves are rounded away from zero, judged on the decimal number
// the float stands for: 2.675f shows 2,68 although its binary value is a hair below.
std::string FormatQuantity(float x, char decimalSeparator);

// The hundredths FormatQuantity shows for a positive finite x below 1e13 (0 otherwise), so that a
// comparison can be made on the very number the doctor reads.
unsigned long long ShownCents(float x);

// A whole number, its thousands set apart by a blank ("1 020"); empty like FormatQuantity for
// absent, zero and negative values.
std::string FormatWholeQuantity(float x);

// A limit as a person writes it: no decimals when whole, otherwise as few as it needs ("12,5").
std::string FormatLimit(double limit, char decimalSeparator);

// "9.12.2026": day, month and year without leading zeros.
std::string DateText(const std::tm &when);
std::string DateText();
// "9:5": hour and minute without leading zeros.
std::string TimeText(const std::tm &when);
std::string TimeText();

} // namespace velmora
