/*
 * Checks the window operations themselves: which arguments they refuse, where text lands and how
 * far clearing reaches. Each operation reports through its status argument, and the tests look at
 * both that status and the screen, since a refused call must also leave no trace. Cells outside
 * the window or on another page are read as well, to show that they kept their content.
 */
#include <functional>

#include "platform/pc/memory.h"
#include "tests/screen/screen_fixture.h"

namespace quillon {

namespace {

// The valid handles are 1 and 2, so 0 and 3 try both sides of the range. Each lambda gives its
// operation a valid argument, so that the handle alone is the reason for the refusal.
TEST_F(ScreenTest, BadHandlesAreRefusedAndChangeNothing) {
  const std::function<void(int16_t, int16_t&)> operations[] = {
      [](int16_t h, int16_t& s) { DefineWindow(h, 0, 2, 2, 3, 3, s); },
      [](int16_t h, int16_t& s) { SetAnsiOutput(h, s); },
      [](int16_t h, int16_t& s) { SetPlainOutput(h, s); },
      [](int16_t h, int16_t& s) { SetVideoSegment(h, 0x1000, s); },
      [](int16_t h, int16_t& s) { WriteWindowText(h, "x", s); },
      [](int16_t h, int16_t& s) {
        int16_t row = 0, column = 0;
        GetWindowCursor(h, row, column, s);
      },
      [](int16_t h, int16_t& s) { SetWindowCursor(h, 5, 5, s); },
      [](int16_t h, int16_t& s) { ClearWindow(h, s); },
      [](int16_t h, int16_t& s) { SetWindowAttribute(h, 0x1F, s); },
      [](int16_t h, int16_t& s) { SetTabSize(h, 2, s); },
      [](int16_t h, int16_t& s) { SetWordWrap(h, 1, s); },
  };
  Define(CallerWindow, 1, 1, 23, 80);
  Fill(1, 1, 25, 80, '#');
  for (int16_t handle : {int16_t(0), int16_t(3)}) {
    for (size_t i = 0; i < std::size(operations); ++i) {
      SCOPED_TRACE(testing::Message() << "handle " << handle << ", operation " << i);
      int16_t status = 0;
      operations[i](handle, status);
      EXPECT_EQ(status, BadWindowHandle);
    }
  }
  // One write shows that the refused calls changed nothing: "b" at column 9 means the tab size is
  // still 8, and the cursor did not start from 5,5. A tab moves over cells without blanking them,
  // so the '#' marks remain.
  Write(CallerWindow, "a\tb");
  EXPECT_EQ(ScreenText(1, 1, 10), "a#######b#");
  EXPECT_EQ(Cell(1, 1).attribute, 0x07);
  EXPECT_EQ(Cursor(CallerWindow), Position(1, 10));
}

TEST_F(ScreenTest, PageAboveThreeIsRefused) {
  struct {
    int16_t page;
    int16_t status;
  } const cases[] = {{3, WindowDone}, {4, BadWindowPage}, {-1, BadWindowPage}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    int16_t status = 1;
    DefineWindow(CallerWindow, c.page, 1, 1, 25, 80, status);
    EXPECT_EQ(status, c.status);
  }
}

// The window starts at row 2, which is row 1 for ReadVideoCell as it counts from 0. Cell reads
// page 0, which must stay blank.
TEST_F(ScreenTest, WindowWritesIntoItsPage) {
  int16_t status = 1;
  DefineWindow(CallerWindow, 3, 2, 1, 25, 80, status);
  Write(CallerWindow, "P");
  EXPECT_EQ(ReadVideoCell(3, 1, 0).character, 'P');
  EXPECT_EQ(Cell(2, 1).character, ' ');
}

// Empty text succeeds even before the window is defined, as there is nothing to write.
TEST_F(ScreenTest, UndefinedWindowRefusesTextButNotEmptyText) {
  int16_t status = 1;
  WriteWindowText(CallerWindow, "", status);
  EXPECT_EQ(status, WindowDone);
  WriteWindowText(CallerWindow, "x", status);
  EXPECT_EQ(status, WindowNotDefined);
  EXPECT_EQ(Cell(1, 1).character, ' ');
}

TEST_F(ScreenTest, SetWindowCursorClampsAndClearWindowHomes) {
  Define(CallerWindow, 5, 11, 10, 20);
  struct {
    Position requested;
    Position expected;
  } const cases[] = {{{1, 99}, {5, 20}}, {{-5, 0}, {5, 11}}, {{30, 15}, {10, 15}}};
  for (const auto& c : cases) {
    MoveTo(CallerWindow, c.requested);
    EXPECT_EQ(Cursor(CallerWindow), c.expected);
    EXPECT_EQ(HardwareCursor(), c.expected);
  }
  // The cursor still stands at row 10, column 15 from the last case, so the text fills columns
  // 15-17 of the window's bottom row.
  Write(CallerWindow, "abc");
  UseAttribute(CallerWindow, 0x2A);
  int16_t status = 1;
  ClearWindow(CallerWindow, status);
  EXPECT_EQ(status, WindowDone);
  EXPECT_EQ(ScreenText(10, 15, 17), "   ");
  EXPECT_EQ(Cell(10, 15).attribute, 0x2A);
  EXPECT_EQ(Cell(11, 15).attribute, 0x07);
  EXPECT_EQ(Cursor(CallerWindow), Position(5, 11));
  EXPECT_EQ(HardwareCursor(), Position(5, 11));
}

TEST_F(ScreenTest, VideoSegmentServesThisWindowAndLaterOnes) {
  constexpr uint16_t buffer = 0x9000;
  Define(CallerWindow, 1, 1, 23, 80);
  int16_t status = 1;
  SetVideoSegment(CallerWindow, int16_t(buffer), status);
  EXPECT_EQ(status, WindowDone);
  Write(CallerWindow, "A");
  // This window must be defined after SetVideoSegment to show that the segment also serves windows
  // defined later.
  Define(StatusWindow, 24, 1, 25, 80);
  Write(StatusWindow, "B");
  EXPECT_EQ(PeekByte(buffer, 0), 'A');
  // Row 24 begins after 23 rows of 80 cells with two bytes each, at offset 3680.
  EXPECT_EQ(PeekByte(buffer, 23 * 80 * 2), 'B');
  EXPECT_EQ(Cell(1, 1).character, ' ');
  EXPECT_EQ(Cell(24, 1).character, ' ');
}

}  // namespace

}  // namespace quillon
