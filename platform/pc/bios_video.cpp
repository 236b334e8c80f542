#include "platform/pc/bios_video.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/bios_data.h"
#include "platform/pc/cpu.h"
#include "platform/pc/far_side.h"
#include "platform/pc/memory.h"
#include "platform/pc/video_memory.h"

namespace quillon {

namespace {

int ActivePage() { return PeekByte(biosDataSegment, activeVideoPage) & (videoPages - 1); }

void SetCursor(int page, int row, int column) {
  PokeWord(biosDataSegment, uint16_t(cursorPositions + 2 * (page & 7)),
           Word(uint8_t(row), uint8_t(column)));
  // A move of the hardware cursor is where the console shows the new frame.
  if (page == ActivePage()) RefreshDisplay(false);
}

// Scrolls the rectangle up by `lines`; 0 lines (or more than its height) blanks it.
void ScrollUp(int lines, uint8_t attribute, int top, int left, int bottom, int right) {
  if (right >= textColumns) right = textColumns - 1;
  if (bottom >= textRows) bottom = textRows - 1;
  if (top > bottom || left > right) return;
  const int page = ActivePage();
  const int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;
  // Full-width rows follow each other in memory, so the move is one block; a narrower
  // rectangle's rows are moved one by one.
  VideoCell* const topLeft = VideoCellPointer(page, top, left);
  const int width = right - left + 1;
  const int kept = height - lines;
  const auto rowAt = [topLeft](int row) { return topLeft + ptrdiff_t{row} * textColumns; };
  if (width == textColumns) {
    std::memmove(topLeft, rowAt(lines), size_t(kept * width) * sizeof(VideoCell));
  } else {
    for (int row = 0; row < kept; ++row)
      std::memmove(rowAt(row), rowAt(row + lines), size_t(width) * sizeof(VideoCell));
  }
  for (int row = kept; row < height; ++row)
    std::fill_n(rowAt(row), width, VideoCell{' ', attribute});
}

void Teletype(uint8_t character) {
  int page = ActivePage();
  int row, column;
  GetHardwareCursor(page, row, column);
  switch (character) {
    case '\a': SoundBell(); return;
    case '\b':
      if (column > 0) --column;
      break;
    case '\n': ++row; break;
    case '\r': column = 0; break;
    default:
      WriteVideoCell(page, row, column, {character, ReadVideoCell(page, row, column).attribute});
      if (++column == textColumns) {
        column = 0;
        ++row;
      }
  }
  if (row == textRows) {
    ScrollUp(1, ReadVideoCell(page, textRows - 1, textColumns - 1).attribute, 0, 0, textRows - 1,
             textColumns - 1);
    row = textRows - 1;
  }
  SetCursor(page, row, column);
}

}  // namespace

void BiosVideoService(Registers& regs) {
  switch (High(regs.ax)) {
    case videoSetCursorShape:
      PokeWord(biosDataSegment, cursorShape, regs.cx);
      RefreshDisplay(false);
      break;
    case videoSetCursor: SetCursor(High(regs.bx), High(regs.dx), Low(regs.dx)); break;
    case videoGetCursor: {
      int row, column;
      GetHardwareCursor(High(regs.bx) & 7, row, column);
      regs.dx = Word(uint8_t(row), uint8_t(column));
      break;
    }
    case videoScrollUp:
      ScrollUp(Low(regs.ax), High(regs.bx), High(regs.cx), Low(regs.cx), High(regs.dx),
               Low(regs.dx));
      break;
    case videoTeletype: Teletype(Low(regs.ax)); break;
    case videoGetMode:
      regs.ax = Word(uint8_t(textColumns), PeekByte(biosDataSegment, videoMode));
      SetHigh(regs.bx, uint8_t(ActivePage()));
      break;
    case videoAlternateSelect:
      // A VGA answers: colour, 256 KB, no feature bits. A CGA leaves BL as it was.
      if (Low(regs.bx) == egaInformation) {
        regs.bx = 0x0003;
        regs.cx = 0x0000;
      }
      break;
    default: break;
  }
}

}  // namespace quillon
