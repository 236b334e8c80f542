/*
 * Turns a float or double into decimal text by letting snprintf round it to 7 or 16 significant
 * digits, then laying those digits out again as fixed or exponent text. Positive values and zero
 * start with a blank where negative ones have "-".
 */
#include "dropfiles/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quillon {

namespace {

// `significant` digits at most; beyond them the exponent form with `exponentLetter`.
std::string FormatNumber(double value, int significant, char exponentLetter) {
  if (value == 0) return " 0";
  const char* sign = value < 0 ? "-" : " ";
  if (!std::isfinite(value)) return std::string(sign).append(std::isnan(value) ? "NAN" : "INF");

  // d.ddd...e+xx, rounded to the significant digits.
  char scientific[48];
  std::snprintf(scientific, sizeof scientific, "%.*e", significant - 1, std::fabs(value));
  std::string digits;
  const char* p = scientific;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  // Read after rounding, so a carry such as 9.9999999 to 10 is already in the exponent.
  const int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  // The value is 0.digits x 10^point.
  const int count = int(digits.size());
  // For 1234.5 the digits are 12345 and the exponent 3, so point is 4 and the text " 1234.5".
  const int point = exponent + 1;
  std::string text = sign;
  // With 7 digits, 9999999 stays fixed and 10000000 becomes " 1E+07"; .001234 needs 6 places and
  // stays fixed.
  const bool fixed = point > 0 ? point <= significant : count - point <= significant;
  if (fixed && point >= count) {
    text.append(digits).append(size_t(point - count), '0');
  } else if (fixed && point > 0) {
    text.append(digits, 0, size_t(point)).append(1, '.').append(digits, size_t(point));
  } else if (fixed) {
    text.append(1, '.').append(size_t(-point), '0').append(digits);
  } else {
    text.append(digits, 0, 1);
    if (count > 1) text.append(1, '.').append(digits, 1);
    char scale[16];
    std::snprintf(scale, sizeof scale, "%c%c%02d", exponentLetter, exponent < 0 ? '-' : '+',
                  std::abs(exponent));
    text.append(scale);
  }
  return text;
}

}  // namespace

std::string NumberText(float value) { return FormatNumber(value, 7, 'E'); }

std::string NumberText(double value) { return FormatNumber(value, 16, 'D'); }

}  // namespace quillon
