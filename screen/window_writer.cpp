#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "screen/ansi_interpreter.h"
#include "screen/control_bytes.h"
#include "screen/text_window.h"
#include "screen/window_bell.h"
#include "screen/window_cells.h"

namespace quillon {

namespace {

void LineFeed(TextWindow& window) {
  if (window.cursorRow >= window.bottom) ScrollWindowUp(window);
  else ++window.cursorRow;
}

// Tab stops are the multiples of the tab size in absolute screen columns.
void Tab(TextWindow& window) {
  int size = std::max<int>(window.tabSize, 1);
  int next = (window.cursorColumn / size + 1) * size;
  if (next > window.right) {
    window.cursorColumn = window.left;
    LineFeed(window);
  } else {
    window.cursorColumn = uint8_t(next);
  }
}

// The word that ran past the right edge moves to the start of the next line, each cell with
// its own attribute. False when the row holds no blank to break at.
bool MoveWordToNextLine(TextWindow& window, int lastColumn) {
  // In a one-row window the scroll would leave nowhere to move the word from.
  if (window.top >= window.bottom) return false;
  int width = window.right - window.left;
  int blankColumn = -1;
  for (int column = lastColumn - 1; column >= window.left && lastColumn - column <= width;
       --column) {
    if (LoadCell(window, window.cursorRow, column).character == blankCharacter) {
      blankColumn = column;
      break;
    }
  }
  if (blankColumn < 0) return false;
  // At the bottom the line feed scrolls, so the word has moved up one row with the window.
  LineFeed(window);
  int sourceRow = window.cursorRow - 1;
  int length = lastColumn - blankColumn;
  for (int i = 0; i < length; ++i) {
    int sourceColumn = blankColumn + 1 + i;
    StoreCell(window, window.cursorRow, window.left + i, LoadCell(window, sourceRow, sourceColumn));
    StoreCell(window, sourceRow, sourceColumn, {blankCharacter, window.attribute});
  }
  window.cursorColumn = uint8_t(window.left + length);
  return true;
}

void BreakLine(TextWindow& window, int lastColumn, uint8_t lastCharacter) {
  if (window.wordWrap != 0 && lastCharacter != blankCharacter &&
      MoveWordToNextLine(window, lastColumn))
    return;
  window.cursorColumn = window.left;
  LineFeed(window);
}

void WriteCharacter(TextWindow& window, uint8_t character) {
  if (window.ansiOutput) {
    if (WriteAnsiCharacter(window, character)) return;
  } else {
    WritePlainCharacter(window, character);
  }
  int column = window.cursorColumn;
  if (column + 1 > window.right) BreakLine(window, column, character);
  else window.cursorColumn = uint8_t(column + 1);
}

void WriteByte(TextWindow& window, uint8_t byte) {
  switch (byte) {
    case carriageReturn: window.cursorColumn = window.left; break;
    case bellCharacter: SoundWindowBell(); return;
    case backspace:
      if (window.cursorColumn > window.left) --window.cursorColumn;
      break;
    case horizontalTab: Tab(window); break;
    case lineFeed: LineFeed(window); break;
    case formFeed: BlankWindow(window); break;
    default: WriteCharacter(window, byte); break;
  }
  UpdateWriteOffset(window);
}

// The bytes that act on the cursor or the screen instead of showing a glyph in their cell,
// without ANSI output and with it (where ESC starts a sequence). Tables, as every byte of
// every row is asked.
using ByteSet = std::array<bool, 256>;

constexpr uint8_t firstGlyph = 0x20;  // no control byte at or above it

constexpr std::array<ByteSet, 2> controlBytes = [] {
  std::array<ByteSet, 2> sets{};
  for (ByteSet& set : sets) {
    for (uint8_t byte :
         {carriageReturn, bellCharacter, backspace, horizontalTab, lineFeed, formFeed}) {
      set[byte] = true;
    }
  }
  sets[1][escape] = true;
  return sets;
}();
static_assert(
    [] {
      for (size_t byte = firstGlyph; byte < 256; ++byte)
        if (controlBytes[0][byte] || controlBytes[1][byte]) return false;
      return true;
    }(),
    "GlyphCount passes every byte from firstGlyph on as a glyph");

// How many of the `room` bytes from `from` on are glyphs. Every control byte lies below 20h,
// so eight bytes at a time are passed while none is (a borrow may stop the step early, never
// late); the table decides from there. 10,000 nodes: 2.8M instructions in WriteBytes where
// there were 5.0M.
size_t GlyphCount(const char* from, size_t room, const ByteSet& controls) {
  constexpr uint64_t ones = 0x0101010101010101;
  constexpr uint64_t highBits = 0x8080808080808080;
  size_t count = 0;
  for (; count + sizeof(uint64_t) <= room; count += sizeof(uint64_t)) {
    uint64_t bytes;
    std::memcpy(&bytes, from + count, sizeof bytes);
    if (((bytes - ones * firstGlyph) & ~bytes & highBits) != 0) break;
  }
  while (count < room && !controls[uint8_t(from[count])]) ++count;
  return count;
}

// The glyphs from `at` on that stay left of the window's right edge go into video memory in
// one step; the cell at the edge, which may break the line, is left to WriteByte. Returns how
// many were written. A window that waits for the CGA's retrace writes each cell on its own.
size_t WriteGlyphRun(TextWindow& window, std::string_view text, size_t at) {
  if (window.snowPort != 0 || (window.ansiOutput && window.ansiState != ansiNormal) ||
      window.cursorColumn < window.left || window.cursorColumn >= window.right)
    return 0;
  const size_t room = std::min(text.size() - at, size_t(window.right - window.cursorColumn));
  const size_t count = GlyphCount(text.data() + at, room, controlBytes[window.ansiOutput ? 1 : 0]);
  if (count == 0) return 0;
  WritePlainRun(window, text.data() + at, count);
  window.cursorColumn = uint8_t(window.cursorColumn + count);
  return count;
}

void WriteBytes(TextWindow& window, std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t run = WriteGlyphRun(window, text, at);
    if (run > 0) at += run;
    else WriteByte(window, uint8_t(text[at++]));
  }
}

TextWindow* DefinedWindow(int16_t handle, int16_t& status) {
  TextWindow* window = SelectWindow(handle, status);
  if (window != nullptr && window->top == windowUndefined) {
    status = WindowNotDefined;
    return nullptr;
  }
  return window;
}

}  // namespace

// The console draws when the hardware cursor moves, so that happens once per text.
void WriteWindowText(int16_t handle, std::string_view text, int16_t& status) {
  if (text.empty()) {
    SelectWindow(handle, status);
    return;
  }
  TextWindow* window = DefinedWindow(handle, status);
  if (window == nullptr) return;
  WriteBytes(*window, text);
  MoveHardwareCursor(*window);
}

void WriteWindowLine(int16_t handle, std::string_view text, int16_t& status) {
  TextWindow* window = DefinedWindow(handle, status);
  if (window == nullptr) return;
  WriteBytes(*window, text);
  WriteBytes(*window, "\r\n");
  MoveHardwareCursor(*window);
}

}  // namespace quillon
