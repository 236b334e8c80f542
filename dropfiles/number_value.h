#pragma once
// The number value of a text (NumberValue, in quillon/caller_session.h) and its companions.
#include <cstdint>
#include <string_view>

#include "quillon/caller_session.h"

namespace quillon {

// The number value of the one character at `index` (from 0); 0 when the text is shorter.
double DigitValueAt(std::string_view text, size_t index);

// Whole values as the integer fields hold them: rounded to the nearest, halves to the even
// number, held at the type's limits.
int16_t RoundToInt16(double value);
int32_t RoundToInt32(double value);

}  // namespace quillon
