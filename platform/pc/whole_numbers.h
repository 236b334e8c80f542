#pragma once
// Rounding to whole numbers without the C maths library. These were the program's only calls
// into libm, and loading it for them cost every run 0.4 MB of memory; the build links only the
// libraries it calls into.
#include <cstdint>

namespace quillon {

// From 2^52 on, every double is a whole number.
constexpr double allWholeFrom = 4503599627370496.0;

// The largest whole number not above x (floor); NaN and the infinities come back as they are.
constexpr double WholeBelow(double x) {
  if (!(x > -allWholeFrom && x < allWholeFrom)) return x;
  const double truncated = double(int64_t(x));
  return truncated > x ? truncated - 1 : truncated;
}

constexpr float WholeBelow(float x) { return float(WholeBelow(double(x))); }

// The nearest whole number, halves to the even one, as nearbyint rounds in the default mode.
// Adding 2^52 leaves no fraction bits, so the sum is rounded to a whole number.
inline double NearestWhole(double x) {
  if (!(x > -allWholeFrom && x < allWholeFrom)) return x;
  const double shift = x < 0 ? -allWholeFrom : allWholeFrom;
  volatile double shifted = x + shift;  // kept apart, so that the sum is really rounded
  return shifted - shift;
}

}  // namespace quillon
