/*
 * Drives a text window by writing bytes into it, then reads back characters, attributes and the
 * cursor. Positions are row then column, counted from 1 on the whole screen and not from the
 * window's corner. The table-driven tests run all their cases in one fixture, so each case defines
 * its window again before writing.
 */
#include <vector>

#include "tests/screen/screen_fixture.h"

namespace quillon {

namespace {

TEST_F(ScreenTest, ThreeLettersAtTheBottomRightScrollTheWindow) {
  Define(CallerWindow, 1, 1, 23, 80);
  // Row 24 lies just below the window, so a scroll that reached too far would change its S cells.
  Fill(24, 1, 24, 80, 'S');
  MoveTo(CallerWindow, {23, 1});
  Write(CallerWindow, "M");
  MoveTo(CallerWindow, {23, 80});
  // A fills the corner cell (23, 80). The window scrolls for the rest, taking M and A up to row
  // 22, and B and C land in columns 1 and 2.
  Write(CallerWindow, "ABC");

  EXPECT_EQ(Cell(22, 1).character, 'M');
  EXPECT_EQ(Cell(22, 80).character, 'A');
  EXPECT_EQ(ScreenText(23, 1, 4), "BC  ");
  EXPECT_EQ(Cell(24, 1).character, 'S') << "the scroll stays inside the window";
  EXPECT_EQ(Cursor(CallerWindow), Position(23, 3));
  EXPECT_EQ(HardwareCursor(), Position(23, 3));
}

struct ControlCase {
  const char* name;
  Position start;
  const char* text;
  Position expected;
};

// Window rows 5-10, columns 11-20.
const ControlCase controlCases[] = {
    {"BS moves left", {7, 15}, "\b", {7, 14}},
    {"BS at the left edge stays", {7, 11}, "\b", {7, 11}},
    {"LF keeps the column", {7, 15}, "\n", {8, 15}},
    {"LF on the bottom row scrolls", {10, 15}, "\n", {10, 15}},
    {"CR keeps the row", {7, 15}, "\r", {7, 11}},
    {"TAB goes to the next multiple of 8 on the screen", {7, 11}, "\t", {7, 17}},
    {"TAB past the right edge starts the next line", {7, 17}, "\t", {8, 11}},
    {"TAB past the right edge on the bottom row", {10, 17}, "\t", {10, 11}},
    {"BEL does not move", {7, 15}, "\a", {7, 15}},
    {"FF homes", {7, 15}, "\f", {5, 11}},
};

TEST_F(ScreenTest, ControlBytesMoveTheCursor) {
  SetBellMode(SilentBell);
  for (const ControlCase& c : controlCases) {
    SCOPED_TRACE(c.name);
    Define(CallerWindow, 5, 11, 10, 20);
    MoveTo(CallerWindow, c.start);
    Write(CallerWindow, c.text);
    EXPECT_EQ(Cursor(CallerWindow), c.expected);
    // A printed letter shows that output really lands at the reported position.
    Write(CallerWindow, "Z");
    EXPECT_EQ(Cell(c.expected.first, c.expected.second).character, 'Z');
  }
}

TEST_F(ScreenTest, BackspaceNeverErases) {
  Define(CallerWindow, 1, 1, 23, 80);
  // The cursor ends on the b, in column 2, and the letter stays until something overwrites it.
  Write(CallerWindow, "ab\b");
  EXPECT_EQ(ScreenText(1, 1, 2), "ab");
  EXPECT_EQ(Cursor(CallerWindow), Position(1, 2));
}

TEST_F(ScreenTest, TabStopsFollowTheTabSize) {
  struct {
    int16_t size;
    int startColumn;
    // Stops count from screen column 1, not from the window's edge at 11: with size 4 they are 9,
    // 13, 17, so 11 goes to 13, where window-based stops would give 15. Size 0 moves one column.
    int expectedColumn;
  } const cases[] = {{4, 11, 13}, {4, 13, 17}, {0, 15, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Define(CallerWindow, 1, 11, 23, 40);
    int16_t status = 1;
    SetTabSize(CallerWindow, c.size, status);
    ASSERT_EQ(status, WindowDone);
    MoveTo(CallerWindow, {1, c.startColumn});
    Write(CallerWindow, "\t");
    EXPECT_EQ(Cursor(CallerWindow), Position(1, c.expectedColumn));
  }
}

// Window rows 3-5, columns 1-10, breaking lines between words.
class WordWrapTest : public ScreenTest {
 protected:
  // Runs once per table row, as the fixture itself is set up once per test. A failed ASSERT
  // returns from this function only, and the caller's loop goes on.
  static void StartWindow() {
    ResetMachine();
    ResetScreenWindows();
    Define(CallerWindow, 3, 1, 5, 10);
    int16_t status = 1;
    SetWordWrap(CallerWindow, -1, status);
    ASSERT_EQ(status, WindowDone);
  }

  static std::vector<uint8_t> Attributes(int row, int fromColumn, int toColumn) {
    std::vector<uint8_t> attributes;
    for (int column = fromColumn; column <= toColumn; ++column)
      attributes.push_back(Cell(row, column).attribute);
    return attributes;
  }
};

TEST_F(WordWrapTest, WordMovesWholeWithItsColours) {
  struct {
    const char* name;
    int startRow;
    int lineRow;  // where the first line is after the break
    int wordRow;
  } const cases[] = {{"inside the window", 3, 3, 4}, {"on the bottom row", 5, 4, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartWindow();
    MoveTo(CallerWindow, {c.startRow, 1});
    UseAttribute(CallerWindow, 0x07);
    Write(CallerWindow, "one ");
    UseAttribute(CallerWindow, 0x1E);
    Write(CallerWindow, "tw");
    UseAttribute(CallerWindow, 0x4F);
    // Columns 5 to 10 hold "twoxxx" when "!" finds no room. The word moves down with each letter's
    // own attribute, and "!" follows in column 7. The cells it leaves become blanks in 0x4F, the
    // attribute in use at the break, while the blank in column 4 keeps 0x07. From the bottom row,
    // the break also scrolls "one" up to row 4.
    Write(CallerWindow, "oxxx!");

    EXPECT_EQ(ScreenText(c.lineRow, 1, 10), "one       ");
    EXPECT_EQ(Attributes(c.lineRow, 4, 10),
              (std::vector<uint8_t>{0x07, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F}));
    EXPECT_EQ(ScreenText(c.wordRow, 1, 8), "twoxxx! ");
    EXPECT_EQ(Attributes(c.wordRow, 1, 7),
              (std::vector<uint8_t>{0x1E, 0x1E, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F}));
    EXPECT_EQ(Cursor(CallerWindow), Position(c.wordRow, 8));
  }
}

TEST_F(WordWrapTest, BlankLessLineBreaksAtTheEdgeAndBlankEndsAWord) {
  struct {
    const char* text;
    const char* firstRow;
    const char* secondRow;
    Position cursor;
  } const cases[] = {
      {"abcdefghijKL", "abcdefghij", "KL        ", {4, 3}},
      {"ab cdefgh X", "ab cdefgh ", "X         ", {4, 2}},
      {"ab cdefghijk", "ab        ", "cdefghijk ", {4, 10}},
  };
  // In the second case the blank fills column 10, so "cdefgh" is complete and X wraps alone. In
  // the third, "cdefghi" reaches the edge unfinished and moves down to be joined by "jk".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    StartWindow();
    Write(CallerWindow, c.text);
    EXPECT_EQ(ScreenText(3, 1, 10), c.firstRow);
    EXPECT_EQ(ScreenText(4, 1, 10), c.secondRow);
    EXPECT_EQ(Cursor(CallerWindow), c.cursor);
  }
}

}  // namespace

}  // namespace quillon
