#include <algorithm>

#include "screen/ansi_interpreter.h"
#include "screen/control_bytes.h"
#include "screen/text_window.h"
#include "screen/window_bell.h"
#include "screen/window_cells.h"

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
    StoreCell(window, window.cursorRow, window.left + i,
              LoadCell(window, sourceRow, sourceColumn));
    StoreCell(window, sourceRow, sourceColumn, {blankCharacter, window.attribute});
  }
  window.cursorColumn = uint8_t(window.left + length);
  return true;
}

void BreakLine(TextWindow& window, int lastColumn, uint8_t lastCharacter) {
  if (window.wordWrap != 0 && lastCharacter != blankCharacter && MoveWordToNextLine(window, lastColumn))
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

}  // namespace

void WriteWindowText(int16_t handle, const std::string& text, int16_t& status) {
  TextWindow* window = SelectWindow(handle, status);
  if (window == nullptr || text.empty()) return;
  if (window->top == windowUndefined) {
    status = WindowNotDefined;
    return;
  }
  for (char byte : text) WriteByte(*window, uint8_t(byte));
  // The console draws when the hardware cursor moves, so that happens once per text.
  MoveHardwareCursor(*window);
}
