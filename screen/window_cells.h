#pragma once
// A window's cells and cursor on the screen: cell access with the CGA retrace wait, blanking,
// scrolling through the BIOS and the hardware cursor.
#include <cstddef>
#include <cstdint>

#include "platform/pc/video_memory.h"
#include "screen/text_window.h"

namespace quillon {

constexpr uint8_t blankCharacter = ' ';  // what a blanked cell holds

VideoCell LoadCell(const TextWindow& window, int row, int column);
void StoreCell(const TextWindow& window, int row, int column, VideoCell cell);

// The plain writer: the character in the current attribute at `writeOffset`, which advances.
void WritePlainCharacter(TextWindow& window, uint8_t character);
// `count` characters in the current attribute from `writeOffset` on, which advances past them;
// they must fit in the row and the window must not wait for the retrace.
void WritePlainRun(TextWindow& window, const char* characters, size_t count);

// Blanks the cells of one row from `fromColumn` to `toColumn` with the current attribute.
void BlankCells(const TextWindow& window, int row, int fromColumn, int toColumn);
// Blanks the whole window with the current attribute and puts the cursor at its top-left.
void BlankWindow(TextWindow& window);
// Scrolls the window up one line; the new bottom line is blank in the current attribute.
void ScrollWindowUp(const TextWindow& window);

// Cursor to (row, column), clamped into the window.
void PlaceCursorInWindow(TextWindow& window, int row, int column);
void UpdateWriteOffset(TextWindow& window);
void MoveHardwareCursor(const TextWindow& window);

}  // namespace quillon
