#pragma once
// Where video page 0 goes on a terminal of any size. A terminal of 80 x 25 or more shows the
// whole page at its top left. A smaller one shows the rows and columns around the cursor, with
// the page's last two rows (where programs keep a status line) on its own bottom rows, and says
// on its bottom row that it is smaller than the page.
#include "platform/pc/video_memory.h"

namespace quillon {

// Page 0 as the monitor shows it: its cells and the hardware cursor (off the page: hidden).
struct ConsoleFrame {
  VideoCell cells[textRows][textColumns] = {};
  int cursorRow = 0;
  int cursorColumn = 0;
  bool cursorShown = true;
};

void CaptureFrame(ConsoleFrame& frame);
// Whether page 0 or its cursor is no longer what `frame` captured; cheap, for the frames the
// rate limit holds.
bool FrameDiffers(const ConsoleFrame& frame);

// The page's rows that stay at the terminal's bottom when it is too short for all of them.
constexpr int pinnedRows = 2;

// The terminal's size and, on a small one, which part of the page it shows. The part follows
// the cursor with as little movement as keeps it in sight.
struct ConsoleView {
  int terminalRows = textRows;
  int terminalColumns = textColumns;
  int top = 0;   // first page row on the terminal's first row
  int left = 0;  // first page column on the terminal's first column
};

// What the terminal is to show, from its top left: at most one page of cells.
struct ConsoleScreen {
  VideoCell cells[textRows][textColumns] = {};
  int rows = textRows;  // rows and columns in use: the page's, or the terminal's if fewer
  int columns = textColumns;
  int terminalRows = textRows;
  int terminalColumns = textColumns;
  int scrolledRows = textRows - pinnedRows;  // rows above the pinned ones
  int cursorRow = 0;
  int cursorColumn = 0;
  bool cursorShown = true;
};

// The view of a terminal of `rows` x `columns` (a size of 0: the page's).
ConsoleView MakeConsoleView(int rows, int columns);

// Moves the shown part of a small terminal so that the frame's cursor is on it.
void FollowCursor(ConsoleView& view, const ConsoleFrame& frame);

void ComposeScreen(const ConsoleView& view, const ConsoleFrame& frame, ConsoleScreen& screen);

// Shown at the start of a small terminal's bottom row, over the page.
inline constexpr char smallTerminalNotice[] = "Terminal smaller than 80x25";
constexpr uint8_t noticeAttribute = 0x74;  // red on white

}  // namespace quillon
