#pragma once
// The number value of a text: the decimal number at its start, blanks anywhere in it ignored
// (optional sign, digits, optional decimal point, optional E or D exponent); 0 when the text
// does not start with a number. "-1" gives -1, " 0" gives 0, "Local" gives 0.
#include <cstdint>
#include <string_view>

double NumberValue(std::string_view text);
// The number value of the one character at `index` (from 0); 0 when the text is shorter.
double DigitValueAt(std::string_view text, size_t index);

// Whole values as the integer fields hold them: rounded to the nearest, halves to the even
// number, held at the type's limits.
int16_t RoundToInt16(double value);
int32_t RoundToInt32(double value);
