/*
 * Checks numbers turned into text and text turned back into numbers, each from a table whose rows
 * pair an input with its exact result. The overload chosen by float or double decides the digits
 * kept.
 */
#include "dropfiles/number_text.h"

#include <gtest/gtest.h>

#include "dropfiles/number_value.h"

namespace quillon {

namespace {

struct SingleCase {
  float value;
  const char* text;
};

// Seven digits are the limit for plain notation: 9999999 is written out, 10000000 becomes 1E+07,
// and .0000001 still fits where 1e-8 does not. Minus zero loses its sign.
constexpr SingleCase singleCases[] = {
    {8, " 8"},
    {-1, "-1"},
    {0, " 0"},
    {-0.0f, " 0"},
    {2.5f, " 2.5"},
    {0.5f, " .5"},
    {-0.25f, "-.25"},
    {0.1f, " .1"},
    {1.0f / 3, " .3333333"},
    {1234567, " 1234567"},
    {9999999, " 9999999"},
    {12345678, " 1.234568E+07"},
    {10000000, " 1E+07"},
    {-25000000.0f, "-2.5E+07"},
    {1e-7f, " .0000001"},
    {1e-8f, " 1E-08"},
    {1.5e-10f, " 1.5E-10"},
    {1e38f, " 1E+38"},
    {19200, " 19200"},
    {900, " 900"},
};

struct DoubleCase {
  double value;
  const char* text;
};

constexpr DoubleCase doubleCases[] = {
    {2400, " 2400"},
    {-1.5, "-1.5"},
    {0.1, " .1"},
    {1234567890123456.0, " 1234567890123456"},
    {12345678901234567.0, " 1.234567890123457D+16"},
    {1e16, " 1D+16"},
    {1e-16, " .0000000000000001"},
    {1e-17, " 1D-17"},
    {-1e300, "-1D+300"},
    {12345678, " 12345678"},
};

TEST(NumberText, SingleShowsSevenDigits) {
  for (const SingleCase& c : singleCases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(NumberText, DoubleShowsSixteenDigits) {
  for (const DoubleCase& c : doubleCases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

struct ValueCase {
  const char* text;
  double value;
};

// Blanks are dropped even between digits, so "1 2" is 12. Reading stops where the number does:
// "1E" gives 1, and "Local" gives 0.
constexpr ValueCase valueCases[] = {
    {"-1", -1},  {" 0", 0},     {"2400", 2400}, {"Local", 0},    {"", 0},
    {"1 2", 12}, {" 3", 3},     {"3 ", 3},      {"1.5E3", 1500}, {"2D2", 200},
    {"1E", 1},   {"-.5", -0.5}, {"12ab", 12},   {".", 0},        {"+7", 7},
};

TEST(NumberValue, LeadingNumberWithBlanksIgnored) {
  for (const ValueCase& c : valueCases) EXPECT_EQ(NumberValue(c.text), c.value) << c.text;
}

// Out-of-range values stop at the nearest limit instead of wrapping, so 40000 becomes 32767.
TEST(NumberValue, IntegersRoundHalvesToEvenAndHoldAtTheirLimits) {
  EXPECT_EQ(RoundToInt16(2.5), 2);
  EXPECT_EQ(RoundToInt16(3.5), 4);
  EXPECT_EQ(RoundToInt16(-2.5), -2);
  EXPECT_EQ(RoundToInt16(40000), 32767);
  EXPECT_EQ(RoundToInt16(-40000), -32768);
  EXPECT_EQ(RoundToInt32(3e10), 2147483647);
}

}  // namespace

}  // namespace quillon
