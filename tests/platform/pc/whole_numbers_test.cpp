// The rounding that stands in for libm's, against libm itself.
#include "platform/pc/whole_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillon {

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

const double values[] = {0,
                         0.25,
                         0.5,
                         1.5,
                         2.5,
                         -0.5,
                         -1.5,
                         -2.5,
                         -0.75,
                         3.999999,
                         -3.000001,
                         86399.99,
                         1e15 + 0.5,
                         -1e15 - 0.5,
                         4503599627370495.5,
                         4503599627370496.0,
                         9e18,
                         -9e18,
                         inf,
                         -inf,
                         1e-300,
                         -1e-300};

TEST(WholeNumbersTest, AsLibmRoundsThem) {
  for (double x : values) {
    SCOPED_TRACE(x);
    // Compared as values: only the sign of a zero result may differ, and no caller sees it.
    EXPECT_EQ(WholeBelow(x), std::floor(x));
    EXPECT_EQ(NearestWhole(x), std::nearbyint(x));
    EXPECT_EQ(WholeBelow(float(x)), std::floor(float(x)));
  }
  EXPECT_TRUE(std::isnan(WholeBelow(std::nan(""))));
  EXPECT_TRUE(std::isnan(NearestWhole(std::nan(""))));
}

}  // namespace

}  // namespace quillon
