/*
 * Writes escape sequences into a text window and checks what they leave in video memory, in the
 * window's cursor and in the hardware cursor. The windows are smaller than the screen, so movement
 * or erasing that ran past an edge would show. Where cases must not affect each other, the window
 * or its attribute is set again for each one, because colours and a half-read sequence stay with
 * the window from one write to the next.
 */
#include "tests/screen/screen_fixture.h"

namespace quillon {

namespace {

// An ANSI window at rows 5-10, columns 11-20.
class AnsiTest : public ScreenTest {
 protected:
  static void StartWindow() {
    ResetMachine();
    ResetScreenWindows();
    Define(CallerWindow, 5, 11, 10, 20);
    int16_t status = 1;
    SetAnsiOutput(CallerWindow, status);
    ASSERT_EQ(status, WindowDone);
  }
  void SetUp() override { StartWindow(); }

  // A colour sequence shows nothing by itself, so an "x" is written and the cell left of the
  // cursor is read. This holds only while the "x" stays clear of the window's last column; after a
  // wrap the cell to the left would lie outside the window.
  static uint8_t AttributeAfter(const std::string& sequence) {
    Write(CallerWindow, sequence + "x");
    Position cursor = Cursor(CallerWindow);
    return Cell(cursor.first, cursor.second - 1).attribute;
  }
};

struct MoveCase {
  const char* text;
  Position start;
  Position expected;
};

// Positions are screen coordinates, not counted from the window's corner, and each one is clamped
// on its own: "30;2H" asks for row 30, column 2 and gets row 10, column 11. In the last case the
// carriage return goes to column 11 first, and the finished "2C" then moves on to 13.
const MoveCase moveCases[] = {
    {"\x1b[2A", {8, 15}, {6, 15}},
    {"\x1b[A", {8, 15}, {7, 15}},
    {"\x1b[9A", {8, 15}, {5, 15}},
    {"\x1b[A", {5, 15}, {5, 15}},
    {"\x1b[9B", {8, 15}, {10, 15}},
    {"\x1b[B", {10, 15}, {10, 15}},
    {"\x1b[3C", {8, 15}, {8, 18}},
    {"\x1b[9C", {8, 15}, {8, 20}},
    {"\x1b[9D", {8, 15}, {8, 11}},
    {"\x1b[1;2D", {8, 15}, {8, 13}},  // the count is the last parameter
    {"\x1b[=2B", {8, 15}, {10, 15}},
    {"\x1b[H", {8, 15}, {5, 11}},
    {"\x1b[30;2H", {8, 15}, {10, 11}},
    {"\x1b[6;12f", {8, 15}, {6, 12}},
    {"\x1b[s\x1b[H\x1b[u", {8, 15}, {8, 15}},
    {"\x1b[u", {8, 15}, {1, 1}},      // nothing saved: the screen's corner, not clamped
    {"\x1b[\r2C", {8, 15}, {8, 13}},  // a control byte acts inside a sequence
};

TEST_F(AnsiTest, CursorSequencesStayInsideTheWindow) {
  for (const MoveCase& c : moveCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    StartWindow();
    MoveTo(CallerWindow, c.start);
    Write(CallerWindow, c.text);
    EXPECT_EQ(Cursor(CallerWindow), c.expected);
    EXPECT_EQ(HardwareCursor(), c.expected);
    // The next character must land where the cursor is reported, even at the screen's corner
    // outside the window.
    Write(CallerWindow, "Z");
    EXPECT_EQ(Cell(c.expected.first, c.expected.second).character, 'Z');
  }
}

TEST_F(AnsiTest, CursorPositionInTheStatusWindow) {
  Define(StatusWindow, 24, 1, 25, 80);
  int16_t status = 1;
  SetAnsiOutput(StatusWindow, status);
  MoveTo(StatusWindow, {25, 40});
  Write(StatusWindow, "\x1b[1;1H");
  EXPECT_EQ(Cursor(StatusWindow), Position(24, 1));
}

// The unfinished sequence is kept between calls: the cursor goes from column 11 to 14 and none of
// the pieces is shown as text.
TEST_F(AnsiTest, SequenceCarriesOverFromOneTextToTheNext) {
  Write(CallerWindow, "\x1b[");
  Write(CallerWindow, "3");
  Write(CallerWindow, "C");
  EXPECT_EQ(Cursor(CallerWindow), Position(5, 14));
  EXPECT_EQ(ScreenText(5, 11, 14), "    ");
}

// Only the byte that ends the sequence is shown; the escape, the bracket and the parameters are
// swallowed.
TEST_F(AnsiTest, UnknownFinalBytesAndLoneEscapesAreShown) {
  struct {
    const char* text;
    const char* shown;
  } const cases[] = {{"\x1b[6n", "n"}, {"\x1bQ", "Q"}, {"\x1b[2;5?", "?"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    StartWindow();
    Write(CallerWindow, c.text);
    EXPECT_EQ(ScreenText(5, 11, 12), std::string(c.shown) + " ");
    EXPECT_EQ(Cursor(CallerWindow), Position(5, 12));
  }
}

TEST_F(AnsiTest, ColourSequenceThenReverseThenReset) {
  // These three lines build on each other, so their order matters. Here 33 gives colour 6, 1 adds
  // the intensity bit to make 0xE, and 44 gives background 1.
  EXPECT_EQ(AttributeAfter("\x1b[1;33;44m"), 0x1E);
  // Reverse swaps the colours 6 and 1 but leaves the intensity bit in the foreground: background
  // 6, foreground 1 + 8 = 9.
  EXPECT_EQ(AttributeAfter("\x1b[7m"), 0x69);
  EXPECT_EQ(AttributeAfter("\x1b[m"), 0x07);
}

// Parameters apply from left to right on top of 0x07: in "1;2" the 2 takes back the intensity the
// 1 set. ANSI and the PC number colours differently, so 31, red, becomes 4, and with the blink bit
// 0x84. Codes without a meaning here leave the attribute alone.
TEST_F(AnsiTest, GraphicRenditionFromWhiteOnBlack) {
  struct {
    const char* params;
    uint8_t attribute;
  } const cases[] = {
      {"5;31", 0x84},
      {"4", 0x01},
      {"8", 0x00},
      {"1;2", 0x07},
      {"47;30", 0x70},
      {"0;1;36", 0x0B},
      {"3;6;9;38;39;48", 0x07},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    UseAttribute(CallerWindow, 0x07);
    EXPECT_EQ(AttributeAfter(std::string("\x1b[") + c.params + "m"), c.attribute);
  }
}

// The window at rows 2-4, columns 3-7 inside a screen of '#', cursor at row 3, column 5.
// Maps cover rows 1-5, columns 2-8: '#' untouched, '.' a blank in 1Fh, any other a character
// in 1Fh.
struct EraseCase {
  const char* text;
  const char* map[5];
  Position cursor;
};

// The cell under the cursor is erased in both directions: "K" clears columns 5-7 and "1J" clears
// row 2 and then columns 3-5 of row 3. Only "2J" and the form feed move the cursor home.
const EraseCase eraseCases[] = {
    {"\x1b[K", {"#######", "#######", "###...#", "#######", "#######"}, {3, 5}},
    {"\x1b[KX", {"#######", "#######", "###X..#", "#######", "#######"}, {3, 6}},
    {"\x1b[J", {"#######", "#######", "###...#", "#.....#", "#######"}, {3, 5}},
    {"\x1b[0J", {"#######", "#######", "###...#", "#.....#", "#######"}, {3, 5}},
    {"\x1b[1J", {"#######", "#.....#", "#...###", "#######", "#######"}, {3, 5}},
    {"\x1b[2J", {"#######", "#.....#", "#.....#", "#.....#", "#######"}, {2, 3}},
    {"\f", {"#######", "#.....#", "#.....#", "#.....#", "#######"}, {2, 3}},
    {"\x1b[3J", {"#######", "#######", "#######", "#######", "#######"}, {3, 5}},
};

TEST_F(AnsiTest, EraseSequences) {
  for (const EraseCase& c : eraseCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    ResetMachine();
    ResetScreenWindows();
    // The fill reaches past the window on all sides to catch erasing outside it. Defining the
    // window leaves these cells as they are, so '#' also marks untouched cells within it.
    Fill(1, 1, 6, 9, '#');
    Define(CallerWindow, 2, 3, 4, 7);
    int16_t status = 1;
    SetAnsiOutput(CallerWindow, status);
    UseAttribute(CallerWindow, 0x1F);
    MoveTo(CallerWindow, {3, 5});
    Write(CallerWindow, c.text);
    for (int row = 1; row <= 5; ++row)
      for (int column = 2; column <= 8; ++column) {
        char expected = c.map[row - 1][column - 2];
        VideoCell cell = Cell(row, column);
        SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
        EXPECT_EQ(cell.character, expected == '.' ? ' ' : expected);
        EXPECT_EQ(cell.attribute, expected == '#' ? 0x07 : 0x1F);
      }
    EXPECT_EQ(Cursor(CallerWindow), c.cursor);
  }
}

TEST_F(AnsiTest, ModeSevenSwitchesWordWrap) {
  struct {
    const char* sequence;
    bool wraps;
  } const cases[] = {{"\x1b[7h", true}, {"\x1b[4h", false}, {"\x1b[7h\x1b[l", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.sequence)));
    StartWindow();
    // The text is 11 characters and the window 10 wide. With word wrap the whole word "cdefghij"
    // moves to the next row; without it only the "j" does.
    Write(CallerWindow, std::string(c.sequence) + "ab cdefghij");
    EXPECT_EQ(ScreenText(6, 11, 18), c.wraps ? "cdefghij" : "j       ");
  }
}

}  // namespace

}  // namespace quillon
