#include "platform/host/console/console_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/pc/bios_video.h"
#include "platform/pc/board.h"
#include "platform/pc/cpu.h"

namespace quillon {

namespace {

// A page whose every cell names its row and column: row letter 'A' + row, column digit.
ConsoleFrame LabelledFrame() {
  ConsoleFrame frame;
  for (int row = 0; row < textRows; ++row)
    for (int column = 0; column < textColumns; ++column)
      frame.cells[row][column] = {uint8_t('A' + row), uint8_t(column)};
  return frame;
}

// The page row shown on each terminal row, read from its last column.
std::string RowLabels(const ConsoleScreen& screen) {
  std::string labels;
  for (int row = 0; row < screen.rows; ++row)
    labels += char(screen.cells[row][screen.columns - 1].character);
  return labels;
}

TEST(ConsoleView, WhereThePageGoesOnEachSize) {
  struct Case {
    int rows, columns;
    int cursorRow, cursorColumn;
    const char* rowLabels;  // the page row on each terminal row
    int firstColumn;        // the page column on the terminal's first column
    bool notice;
    int shownRow, shownColumn;  // the cursor on the terminal; -1: not shown
  };
  const Case cases[] = {
      {25, 80, 10, 20, "ABCDEFGHIJKLMNOPQRSTUVWXY", 0, false, 10, 20},
      {43, 132, 24, 79, "ABCDEFGHIJKLMNOPQRSTUVWXY", 0, false, 24, 79},
      {0, 0, 3, 3, "ABCDEFGHIJKLMNOPQRSTUVWXY", 0, false, 3, 3},
      // Short: the rows around the cursor, the last two rows of the page at the bottom.
      {24, 80, 10, 0, "ABCDEFGHIJKLMNOPQRSTUVXY", 0, true, 10, 0},
      {24, 80, 22, 0, "BCDEFGHIJKLMNOPQRSTUVWXY", 0, true, 21, 0},
      {20, 60, 22, 70, "FGHIJKLMNOPQRSTUVWXY", 11, true, 17, 59},
      {20, 60, 24, 5, "ABCDEFGHIJKLMNOPQRXY", 0, true, 19, 5},
      {2, 80, 5, 5, "XY", 0, true, -1, -1},
      {1, 40, 24, 9, "Y", 0, true, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << "x" << c.columns);
    ConsoleFrame frame = LabelledFrame();
    frame.cursorRow = c.cursorRow, frame.cursorColumn = c.cursorColumn;
    ConsoleView view = MakeConsoleView(c.rows, c.columns);
    FollowCursor(view, frame);
    ConsoleScreen screen;
    ComposeScreen(view, frame, screen);
    EXPECT_EQ(screen.cells[0][screen.columns - 1].attribute, c.firstColumn + screen.columns - 1);
    EXPECT_EQ(RowLabels(screen), c.rowLabels);
    std::string bottom;
    for (int column = 0; column < std::min<int>(screen.columns, 8); ++column)
      bottom += char(screen.cells[screen.rows - 1][column].character);
    EXPECT_EQ(bottom == std::string(smallTerminalNotice, bottom.size()), c.notice) << bottom;
    EXPECT_EQ(screen.cursorShown, c.shownRow >= 0);
    if (c.shownRow >= 0) {
      EXPECT_EQ(screen.cursorRow, c.shownRow);
      EXPECT_EQ(screen.cursorColumn, c.shownColumn);
    }
  }
}

TEST(ConsoleView, TheShownRowsMoveOnlyAsFarAsTheCursorNeeds) {
  ConsoleFrame frame = LabelledFrame();
  ConsoleView view = MakeConsoleView(12, 80);  // ten rows of the page's first 23 at a time
  ConsoleScreen screen;
  struct Step {
    int cursorRow;
    const char* rowLabels;
  };
  const Step steps[] = {
      {0, "ABCDEFGHIJXY"},  {9, "ABCDEFGHIJXY"},  {10, "BCDEFGHIJKXY"}, {22, "NOPQRSTUVWXY"},
      {18, "NOPQRSTUVWXY"}, {24, "NOPQRSTUVWXY"}, {5, "FGHIJKLMNOXY"},
  };
  for (const Step& step : steps) {
    frame.cursorRow = step.cursorRow;
    FollowCursor(view, frame);
    ComposeScreen(view, frame, screen);
    EXPECT_EQ(RowLabels(screen), step.rowLabels) << "cursor on " << step.cursorRow;
  }
}

// What the rate limit looks at before it holds a frame: every change the next frame would show.
TEST(ConsoleView, AFrameDiffersOnceThePageOrItsCursorChanges) {
  auto video = [](uint8_t service, uint16_t cx, uint16_t dx) {
    Registers regs;
    regs.ax = Word(service, 0);
    regs.cx = cx;
    regs.dx = dx;
    Interrupt(biosVideoInterrupt, regs);
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    bool differs;
  };
  const Case cases[] = {
      {"nothing", [] {}, false},
      {"the last cell",
       [] {
         WriteVideoCell(0, 24, 79, {'x', 0x07});
       },
       true},
      {"an attribute",
       [] {
         WriteVideoCell(0, 0, 0, {' ', 0x1F});
       },
       true},
      {"another page",
       [] {
         WriteVideoCell(1, 0, 0, {'x', 0x07});
       },
       false},
      {"the cursor", [&] { video(videoSetCursor, 0, Word(3, 4)); }, true},
      {"the cursor hidden", [&] { video(videoSetCursorShape, 0x2000, 0); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMachine();
    ConsoleFrame frame;
    CaptureFrame(frame);
    c.change();
    EXPECT_EQ(FrameDiffers(frame), c.differs);
  }
}

}  // namespace

}  // namespace quillon
