#pragma once
// Text-mode video memory: 80 x 25 cells of character and attribute, four pages of 4096 bytes
// at B800h on the colour adapter. B000h holds the monochrome adapter's one page.
#include <cstdint>

namespace quillon {

constexpr uint16_t colourVideoSegment = 0xB800;
constexpr uint16_t monoVideoSegment = 0xB000;
constexpr uint16_t textColumns = 80;
constexpr uint16_t textRows = 25;
constexpr uint16_t videoPageBytes = 4096;
constexpr int videoPages = 4;

// Attribute bits.
constexpr uint8_t attributeForeground = 0x07;
constexpr uint8_t attributeBright = 0x08;
constexpr uint8_t attributeBackground = 0x70;
constexpr uint8_t attributeBlink = 0x80;

struct VideoCell {
  uint8_t character;
  uint8_t attribute;
};
static_assert(sizeof(VideoCell) == 2, "a cell is a character byte and an attribute byte");

// The segment of the adapter the equipment word names: B000h for monochrome, else B800h.
uint16_t ActiveVideoSegment();

// The cell at row, column (0-based) of a page of that adapter.
VideoCell ReadVideoCell(int page, int row, int column);
void WriteVideoCell(int page, int row, int column, VideoCell cell);
// Where that cell lies in memory; the cells of a row follow one another.
VideoCell* VideoCellPointer(int page, int row, int column);

// Hardware cursor of a page, as the BIOS keeps it (0-based).
void GetHardwareCursor(int page, int& row, int& column);

// The BIOS cursor shape does not switch the cursor off.
bool HardwareCursorShown();

// Power-on state: every cell a blank in white on black.
void ResetVideoMemory();

}  // namespace quillon
