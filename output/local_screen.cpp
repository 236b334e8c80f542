// The operations of the print pipeline that touch only the sysop's side.
#include "output/output_state.h"
#include "output/print_text.h"
#include "platform/pc/bios_data.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/pc/bios_video.h"
#include "platform/pc/cpu.h"
#include "platform/pc/memory.h"
#include "platform/pc/video_memory.h"
#include "screen/text_window.h"

namespace quillon {

void LocalWrite(std::string_view text, bool newline) {
  int16_t status;
  if (newline) WriteWindowLine(outputState.currentWindow, text, status);
  else WriteWindowText(outputState.currentWindow, text, status);
}

void SetLocalColour(int foreground, int background) {
  // A background of 8-15 sets the blink bit as a blinking foreground does; the two together
  // still blink rather than carry out of the attribute byte.
  uint8_t attribute = uint8_t(foreground % blinkingColours + 16 * background);
  // Set with OR, not added: background 9 alone makes 144, which already holds the blink bit, and
  // adding 128 to that would overflow the byte.
  if (foreground >= blinkingColours) attribute |= attributeBlink;
  int16_t status;
  SetWindowAttribute(outputState.currentWindow, attribute, status);
}

void SetLocalCursor(int row, int column) {
  int16_t status;
  SetWindowCursor(outputState.currentWindow, int16_t(row), int16_t(column), status);
}

// Columns count from 1, which EraseLine relies on when it erases one character fewer than this.
int LocalCursorColumn() {
  int16_t row, column, status;
  GetWindowCursor(outputState.currentWindow, row, column, status);
  return column;
}

namespace {

void SetCursorShape(uint16_t scanLines) {
  Registers regs;
  regs.ax = Word(videoSetCursorShape, 0);
  regs.cx = scanLines;
  Interrupt(biosVideoInterrupt, regs);
}

}  // namespace

void ShowLocalCursor() { SetCursorShape(cursorUnderline); }

void HideLocalCursor() { SetCursorShape(cursorOff); }

// True only when the cursor has the underline shape and the hardware cursor stands where the
// caller window's own record puts it.
bool LocalCursorOnCallerWindow() {
  int16_t status;
  const TextWindow* window = SelectWindow(CallerWindow, status);
  if (window == nullptr || PeekWord(biosDataSegment, cursorShape) != cursorUnderline) return false;
  int row, column;
  // The mask keeps the page within the BIOS's eight, 0 to 7.
  GetHardwareCursor(window->page & 7, row, column);
  return row == window->cursorRow && column == window->cursorColumn;
}

// Never waits: the check comes first, because the BIOS read would block until a key is struck.
// `key` is left alone when there is none.
bool KeyPressed(std::string& key) {
  Registers regs;
  regs.ax = Word(keyboardCheck, 0);
  Interrupt(biosKeyboardInterrupt, regs);
  if (regs.zero) return false;
  regs.ax = Word(keyboardRead, 0);
  Interrupt(biosKeyboardInterrupt, regs);
  uint8_t character = Low(regs.ax);
  // A key without a character, such as F1, becomes two bytes, a zero and the scan code (3Bh), so
  // tests for a one-byte key pass it by.
  key = character != 0 ? std::string(1, char(character)) : std::string{'\0', char(High(regs.ax))};
  return true;
}

}  // namespace quillon
