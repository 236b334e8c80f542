/*
 * Turns video page 0 into the part of it that a terminal can hold. CaptureFrame copies the page
 * and cursor, FollowCursor shifts the view's `top` and `left` towards the frame's cursor, and
 * ComposeScreen cuts the screen out by those offsets. ComposeScreen does not move the view, so
 * FollowCursor has to run first with the same frame, or the cursor may fall outside the cut and be
 * hidden.
 */
#include "platform/host/console/console_view.h"

#include <algorithm>
#include <cstring>

namespace quillon {

namespace {

constexpr int scrollingRows = textRows - pinnedRows;

bool Small(const ConsoleView& view) {
  return view.terminalRows < textRows || view.terminalColumns < textColumns;
}

int ShownRows(const ConsoleView& view) { return std::min<int>(view.terminalRows, textRows); }
int ShownColumns(const ConsoleView& view) {
  return std::min<int>(view.terminalColumns, textColumns);
}
int PinnedShown(const ConsoleView& view) { return std::min(pinnedRows, ShownRows(view)); }

// The part of 0 .. `length` - 1 that starts at `start` and is `size` long, moved as little as
// keeps `wanted` in it.
int Follow(int start, int size, int length, int wanted) {
  // A terminal of two rows or fewer has no scrolled rows, since the pinned ones fill it.
  // Otherwise, with 18 scrolled rows of 23 and the cursor on row 20, a start of 0 becomes 20 - 18
  // + 1 = 3; the clamp keeps it within 0 to 5.
  if (size <= 0) return 0;
  if (wanted < start) start = wanted;
  if (wanted >= start + size) start = wanted - size + 1;
  return std::clamp(start, 0, std::max(0, length - size));
}

}  // namespace

void CaptureFrame(ConsoleFrame& frame) {
  for (int row = 0; row < textRows; ++row)
    for (int column = 0; column < textColumns; ++column)
      frame.cells[row][column] = ReadVideoCell(0, row, column);
  GetHardwareCursor(0, frame.cursorRow, frame.cursorColumn);
  frame.cursorShown = HardwareCursorShown();
}

bool FrameDiffers(const ConsoleFrame& frame) {
  int row, column;
  GetHardwareCursor(0, row, column);
  // Page 0's rows follow one another in memory, as the frame's do.
  return row != frame.cursorRow || column != frame.cursorColumn ||
         HardwareCursorShown() != frame.cursorShown ||
         std::memcmp(VideoCellPointer(0, 0, 0), frame.cells, sizeof frame.cells) != 0;
}

ConsoleView MakeConsoleView(int rows, int columns) {
  ConsoleView view;
  view.terminalRows = rows > 0 ? rows : textRows;
  view.terminalColumns = columns > 0 ? columns : textColumns;
  return view;
}

void FollowCursor(ConsoleView& view, const ConsoleFrame& frame) {
  bool onPage = frame.cursorRow >= 0 && frame.cursorRow < textRows && frame.cursorColumn >= 0 &&
                frame.cursorColumn < textColumns;
  if (!onPage) return;
  // A cursor on the pinned rows (a status line being drawn) moves nothing.
  int scrolled = ShownRows(view) - PinnedShown(view);
  if (frame.cursorRow < scrollingRows)
    view.top = Follow(view.top, scrolled, scrollingRows, frame.cursorRow);
  // The column follows on the pinned rows too; the row check above guards `top` alone.
  view.left = Follow(view.left, ShownColumns(view), textColumns, frame.cursorColumn);
}

void ComposeScreen(const ConsoleView& view, const ConsoleFrame& frame, ConsoleScreen& screen) {
  screen.rows = ShownRows(view);
  screen.columns = ShownColumns(view);
  screen.terminalRows = view.terminalRows;
  screen.terminalColumns = view.terminalColumns;
  screen.scrolledRows = screen.rows - PinnedShown(view);
  bool small = Small(view);
  int top = small ? view.top : 0;
  int left = small ? view.left : 0;
  // On a terminal of 20 rows with `top` 3, row 17 shows page row 20, while rows 18 and 19 show 23
  // and 24, counted back from the page's end.
  auto pageRow = [&](int row) {
    return row < screen.scrolledRows ? top + row : textRows - (screen.rows - row);
  };
  for (int row = 0; row < screen.rows; ++row) {
    const VideoCell* from = frame.cells[pageRow(row)] + left;
    std::copy(from, from + screen.columns, screen.cells[row]);
  }
  if (small) {
    int length = std::min<int>(int(std::strlen(smallTerminalNotice)), screen.columns);
    for (int column = 0; column < length; ++column)
      screen.cells[screen.rows - 1][column] = {uint8_t(smallTerminalNotice[column]),
                                               noticeAttribute};
  }

  // Stays hidden unless the loop finds the cursor's page row and column in the cut. With `left` 30
  // and 50 columns, page column 35 lands on 5, while column 20 gives -10 and ends the search.
  screen.cursorShown = false;
  for (int row = 0; row < screen.rows; ++row) {
    if (pageRow(row) != frame.cursorRow) continue;
    int column = frame.cursorColumn - left;
    if (column < 0 || column >= screen.columns) break;
    screen.cursorRow = row;
    screen.cursorColumn = column;
    screen.cursorShown = frame.cursorShown;
  }
}

}  // namespace quillon
