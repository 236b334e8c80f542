// Printing with named colours: coded text obeyed, outside text shown as it stands.
#include "quillon/api/print.h"

#include <gtest/gtest.h>

#include "output/output_state.h"
#include "tests/output/output_fixture.h"

namespace quillon {

namespace {

using ApiPrintTest = OutputTest;
using quillon::Colour;

// Prints through the modern calls and reads back characters, attributes and the cursor from the
// emulated screen. Print obeys @ codes in its text and PrintLiteral shows them as characters; both
// take colour and line options. Colours carry over from one call to the next, so the order of the
// prints matters.
TEST_F(ApiPrintTest, ColourBlinkLinesAndBell) {
  quillon::Print("Hi", {.colour = Colour::yellow, .newLines = 2, .bell = true});
  EXPECT_EQ(RowText(1).substr(0, 3), "Hi ");
  EXPECT_EQ(Cell(1, 1).attribute, 14);
  EXPECT_EQ(outputState.lineCount, 2);
  EXPECT_EQ(bellsHeard, 0) << "the page bell is off";
  int row, column;
  CallerCursor(row, column);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(column, 1);

  quillon::Print("B", {.colour = Colour::lightRed, .blink = true});
  // Blink is the attribute's top bit: 0x80 with light red, 12, gives 0x8C.
  EXPECT_EQ(Cell(3, 1).attribute, 0x80 | 12);
  quillon::Print("K");
  EXPECT_EQ(Cell(3, 2).attribute, 0x80 | 12) << "keep leaves the colours as they are";
}

TEST_F(ApiPrintTest, PrintObeysCodesAndPrintLiteralShowsThem) {
  quillon::Print("@X0Ayes@X07", {.newLines = 1});
  EXPECT_EQ(RowText(1).substr(0, 4), "yes ");
  EXPECT_EQ(Cell(1, 1).attribute, 0x0A);

  quillon::PrintLiteral("@CLS@ \x1b[2J@X0C", {.colour = Colour::white});
  EXPECT_EQ(RowText(1).substr(0, 4), "yes ") << "nothing was cleared";
  // The ESC takes up a cell but shows as a blank, hence two blanks before the bracket.
  EXPECT_EQ(RowText(2).substr(0, 15), "@CLS@  [2J@X0C ");
  EXPECT_EQ(Cell(2, 1).attribute, 7);
}

}  // namespace

}  // namespace quillon
