/*
 * Finds text cells in the machine's memory. The cell functions look up the adapter in the BIOS
 * equipment word on every call, so a change of that word takes effect at the next one.
 */
#include "platform/pc/video_memory.h"

#include "platform/pc/bios_data.h"
#include "platform/pc/bios_video.h"
#include "platform/pc/memory.h"

namespace quillon {

namespace {
// Page 1, row 2, column 3 gives 4096 + (160 + 3) * 2 = 4422; the cells fill 4000 bytes of a page's
// 4096.
uint16_t CellOffset(int page, int row, int column) {
  return uint16_t(page * videoPageBytes + (row * textColumns + column) * 2);
}
}  // namespace

uint16_t ActiveVideoSegment() {
  bool mono =
      (PeekWord(biosDataSegment, equipmentWord) & equipmentVideoMask) == equipmentMonochrome;
  return mono ? monoVideoSegment : colourVideoSegment;
}

VideoCell ReadVideoCell(int page, int row, int column) {
  uint16_t segment = ActiveVideoSegment();
  uint16_t offset = CellOffset(page, row, column);
  return {PeekByte(segment, offset), PeekByte(segment, uint16_t(offset + 1))};
}

void WriteVideoCell(int page, int row, int column, VideoCell cell) {
  uint16_t segment = ActiveVideoSegment();
  uint16_t offset = CellOffset(page, row, column);
  PokeByte(segment, offset, cell.character);
  PokeByte(segment, uint16_t(offset + 1), cell.attribute);
}

// The pointer is for the adapter active at the call and does not follow a later change.
VideoCell* VideoCellPointer(int page, int row, int column) {
  return reinterpret_cast<VideoCell*>(
      RealPointer(ActiveVideoSegment(), CellOffset(page, row, column)));
}

void GetHardwareCursor(int page, int& row, int& column) {
  // One word per page, row in the high byte: 0x0A05 is row 10, column 5.
  uint16_t position = PeekWord(biosDataSegment, uint16_t(cursorPositions + 2 * page));
  row = position >> 8;
  column = position & 0xFF;
}

bool HardwareCursorShown() { return (PeekWord(biosDataSegment, cursorShape) & cursorOff) == 0; }

void ResetVideoMemory() {
  // Straight into memory rather than byte by byte: it runs at every start.
  auto blank = [](uint16_t segment, uint32_t bytes) {
    uint8_t* cells = RealPointer(segment, 0);
    for (uint32_t offset = 0; offset < bytes; offset += 2) {
      cells[offset] = ' ';
      cells[offset + 1] = 0x07;
    }
  };
  // Both adapters are blanked, whichever is active.
  blank(colourVideoSegment, videoPages * videoPageBytes);
  blank(monoVideoSegment, videoPageBytes);
}

}  // namespace quillon
