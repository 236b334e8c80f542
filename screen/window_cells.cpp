#include "screen/window_cells.h"

#include <algorithm>

#include "platform/pc/bios_video.h"
#include "platform/pc/cga_status.h"
#include "platform/pc/cpu.h"
#include "platform/pc/io_bus.h"
#include "platform/pc/memory.h"

namespace quillon {

namespace {

constexpr uint8_t blankWindowLines = 0;  // a BIOS scroll by 0 lines blanks the rectangle

// A status port that never changes (no CGA behind it) must not hang the program.
constexpr int retracePollLimit = 0x10000;

// A CGA shows snow when memory is touched while it draws, so a cell is accessed right at the
// start of a retrace. Returns with interrupts off when it waited; EndCellAccess undoes that.
void BeginCellAccess(uint16_t snowPort) {
  if (snowPort == 0) return;
  for (int polls = 0; polls < retracePollLimit && (In(snowPort) & cgaDisplayInactive); ++polls) {
  }
  DisableInterrupts();
  for (int polls = 0; polls < retracePollLimit && !(In(snowPort) & cgaDisplayInactive); ++polls) {
  }
}

void EndCellAccess(uint16_t snowPort) {
  if (snowPort != 0) EnableInterrupts();
}

uint16_t CellOffset(const TextWindow& window, int row, int column) {
  return uint16_t(window.pageOffset + (row * window.screenColumns + column) * 2);
}

VideoCell LoadCellAt(const TextWindow& window, uint16_t offset) {
  BeginCellAccess(window.snowPort);
  VideoCell cell{*RealPointer(window.videoSegment, offset),
                 *RealPointer(window.videoSegment, uint16_t(offset + 1))};
  EndCellAccess(window.snowPort);
  return cell;
}

void StoreCellAt(const TextWindow& window, uint16_t offset, VideoCell cell) {
  BeginCellAccess(window.snowPort);
  *RealPointer(window.videoSegment, offset) = cell.character;
  *RealPointer(window.videoSegment, uint16_t(offset + 1)) = cell.attribute;
  EndCellAccess(window.snowPort);
}

void ScrollUp(const TextWindow& window, uint8_t lines) {
  Registers regs;
  regs.ax = Word(videoScrollUp, lines);
  regs.bx = Word(window.attribute, 0);
  regs.cx = Word(window.top, window.left);
  regs.dx = Word(window.bottom, window.right);
  Interrupt(biosVideoInterrupt, regs);
}

}  // namespace

VideoCell LoadCell(const TextWindow& window, int row, int column) {
  return LoadCellAt(window, CellOffset(window, row, column));
}

void StoreCell(const TextWindow& window, int row, int column, VideoCell cell) {
  StoreCellAt(window, CellOffset(window, row, column), cell);
}

void WritePlainCharacter(TextWindow& window, uint8_t character) {
  StoreCellAt(window, window.writeOffset, {character, window.attribute});
  window.writeOffset = uint16_t(window.writeOffset + 2);
}

void WritePlainRun(TextWindow& window, const char* characters, size_t count) {
  const size_t bytes = 2 * count;
  // A run that would wrap at the end of the segment or of memory goes cell by cell.
  if (window.writeOffset + bytes > 0x10000 ||
      LinearAddress(window.videoSegment, window.writeOffset) + bytes > memorySize) {
    for (size_t i = 0; i < count; ++i) WritePlainCharacter(window, uint8_t(characters[i]));
    return;
  }
  // The attribute is read once: a store through a byte pointer could change it, so the loop
  // would read it again for every cell. 10,000 nodes: 1.1M instructions where there were 1.3M.
  const uint8_t attribute = window.attribute;
  uint8_t* cell = RealPointer(window.videoSegment, window.writeOffset);
  for (size_t i = 0; i < count; ++i) {
    cell[2 * i] = uint8_t(characters[i]);
    cell[2 * i + 1] = attribute;
  }
  window.writeOffset = uint16_t(window.writeOffset + bytes);
}

void BlankCells(const TextWindow& window, int row, int fromColumn, int toColumn) {
  for (int column = fromColumn; column <= toColumn; ++column)
    StoreCell(window, row, column, {blankCharacter, window.attribute});
}

void BlankWindow(TextWindow& window) {
  ScrollUp(window, blankWindowLines);
  window.cursorRow = window.top;
  window.cursorColumn = window.left;
  UpdateWriteOffset(window);
}

void ScrollWindowUp(const TextWindow& window) { ScrollUp(window, 1); }

void PlaceCursorInWindow(TextWindow& window, int row, int column) {
  window.cursorRow = uint8_t(std::max<int>(std::min<int>(row, window.bottom), window.top));
  window.cursorColumn = uint8_t(std::max<int>(std::min<int>(column, window.right), window.left));
  UpdateWriteOffset(window);
}

void UpdateWriteOffset(TextWindow& window) {
  window.writeOffset = CellOffset(window, window.cursorRow, window.cursorColumn);
}

void MoveHardwareCursor(const TextWindow& window) {
  Registers regs;
  regs.ax = Word(videoSetCursor, 0);
  regs.bx = Word(window.page, 0);
  regs.dx = Word(window.cursorRow, window.cursorColumn);
  Interrupt(biosVideoInterrupt, regs);
}

}  // namespace quillon
