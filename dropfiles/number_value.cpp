/*
 * Reads numbers leniently from text and narrows them to integers without overflow. NumberValue
 * copies the longest numeric start of the text into a clean string and gives only that to strtod,
 * so odd input yields a value rather than an error. The rounding functions then bring the result
 * into an integer field's range.
 */
#include "dropfiles/number_value.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/pc/whole_numbers.h"

namespace quillon {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The limits are tested after rounding and before the cast, because casting NaN or an out-of-range
// double is undefined. As int16_t, 40000 gives 32767.
template <typename Integer>
Integer RoundTo(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = NearestWhole(value);
  if (rounded >= double(std::numeric_limits<Integer>::max())) {
    return std::numeric_limits<Integer>::max();
  }
  if (rounded <= double(std::numeric_limits<Integer>::min())) {
    return std::numeric_limits<Integer>::min();
  }
  return Integer(rounded);
}

// The exponent that starts at `i` ("E+5", "d-2") as strtod reads it; empty for none. It
// counts only with at least one digit: "1E" is 1.
std::string Exponent(std::string_view compact, size_t i) {
  if (i >= compact.size() ||
      !(compact[i] == 'E' || compact[i] == 'e' || compact[i] == 'D' || compact[i] == 'd')) {
    return {};
  }
  size_t j = i + 1;
  std::string scale = "e";
  if (j < compact.size() && (compact[j] == '+' || compact[j] == '-')) scale += compact[j++];
  const size_t firstDigit = j;
  for (; j < compact.size() && IsDigit(compact[j]); ++j) scale += compact[j];
  return j > firstDigit ? scale : std::string();
}

}  // namespace

// Blanks are dropped anywhere, so "1 200" is 1200; reading stops at the first character that does
// not fit, so "1.5D+3X" is 1500.
double NumberValue(std::string_view text) {
  std::string compact;
  for (char c : text) {
    if (c != ' ') compact += c;
  }

  std::string number;
  size_t i = 0;
  if (i < compact.size() && (compact[i] == '+' || compact[i] == '-')) number += compact[i++];
  bool anyDigit = false;
  for (; i < compact.size() && IsDigit(compact[i]); ++i, anyDigit = true) number += compact[i];
  if (i < compact.size() && compact[i] == '.') {
    number += compact[i++];
    for (; i < compact.size() && IsDigit(compact[i]); ++i, anyDigit = true) number += compact[i];
  }
  // A lone sign or point, or text that starts with a letter, is 0.
  if (!anyDigit) return 0;

  number += Exponent(compact, i);
  return std::strtod(number.c_str(), nullptr);
}

double DigitValueAt(std::string_view text, size_t index) {
  return index < text.size() ? NumberValue(text.substr(index, 1)) : 0;
}

int16_t RoundToInt16(double value) { return RoundTo<int16_t>(value); }

int32_t RoundToInt32(double value) { return RoundTo<int32_t>(value); }

}  // namespace quillon
