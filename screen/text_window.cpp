/*
 * Keeps the records of the two windows and the operations that set them up, move their cursors and
 * read them back. Each operation taking a handle goes through SelectWindow, which sets the status
 * and yields null for a bad handle, and the operation then stops without touching a record.
 * Positions come in and go out counted from 1 but are stored from 0. DefineWindow gives a window
 * its edges and video segment, so it comes before any use of the cells.
 */
#include "screen/text_window.h"

#include "platform/pc/bios_data.h"
#include "platform/pc/memory.h"
#include "platform/pc/video_memory.h"
#include "screen/video_detection.h"
#include "screen/window_cells.h"

namespace quillon {

TextWindow textWindows[2];
WindowLibrary windowLibrary;

namespace {
constexpr uint8_t highestPage = 3;
constexpr uint16_t crtStatusOffset = 6;  // status register from the CRT controller base
}  // namespace

TextWindow* SelectWindow(int16_t handle, int16_t& status) {
  if (handle != CallerWindow && handle != StatusWindow) {
    status = BadWindowHandle;
    return nullptr;
  }
  status = WindowDone;
  // The handles must be 1 and 2, as they index the array directly. The record stays the array's
  // own.
  return &textWindows[handle - 1];
}

// Attribute, tab size, wrap and ANSI state carry over when a window is defined again.
void DefineWindow(int16_t handle, int16_t page, int16_t top, int16_t left, int16_t bottom,
                  int16_t right, int16_t& status) {
  TextWindow* window = SelectWindow(handle, status);
  if (window == nullptr) return;
  window->page = uint8_t(page);
  window->top = uint8_t(top - 1);
  window->left = uint8_t(left - 1);
  window->bottom = uint8_t(bottom - 1);
  window->right = uint8_t(right - 1);
  window->screenColumns = PeekWord(biosDataSegment, screenColumnsWord);
  // Detection sets both the default segment and noSnow, so it has to come before either is read. A
  // segment already found or set is kept.
  if (windowLibrary.defaultSegment == 0) DetectVideoAdapter();
  window->videoSegment = windowLibrary.defaultSegment;
  window->snowPort = 0;
  if (window->videoSegment == monoVideoSegment) {
    window->page = 0;  // the monochrome adapter has one page
  } else if (!windowLibrary.noSnow) {
    // On a colour adapter the base is 0x3D4, which gives the status register at 0x3DA.
    window->snowPort = uint16_t(PeekWord(biosDataSegment, crtControllerBase) + crtStatusOffset);
  }
  if (window->page > highestPage) {
    status = BadWindowPage;
    return;
  }
  window->pageOffset = uint16_t(window->page * videoPageBytes);
  window->cursorRow = window->top;
  window->cursorColumn = window->left;
  // The offset depends on page and cursor, so it is worked out after both are set.
  UpdateWriteOffset(*window);
  MoveHardwareCursor(*window);
}

void SetAnsiOutput(int16_t handle, int16_t& status) {
  TextWindow* window = SelectWindow(handle, status);
  if (window == nullptr) return;
  window->ansiOutput = true;
  // A sequence left half read is forgotten, so the next byte starts as text.
  window->ansiState = ansiNormal;
}

void SetPlainOutput(int16_t handle, int16_t& status) {
  TextWindow* window = SelectWindow(handle, status);
  if (window == nullptr) return;
  window->ansiOutput = false;
}

void SetVideoSegment(int16_t handle, int16_t segment, int16_t& status) {
  TextWindow* window = SelectWindow(handle, status);
  if (window == nullptr) return;
  window->videoSegment = uint16_t(segment);
  // Windows defined later take this segment too; the other window, if already defined, keeps its
  // own. Segments such as 0xB800 arrive as negative numbers, and the cast restores them.
  windowLibrary.defaultSegment = uint16_t(segment);
}

void ReadWindowRow(int16_t handle, int16_t row, std::string& text, int16_t& status) {
  text.clear();
  TextWindow* window = SelectWindow(handle, status);
  if (window == nullptr) return;
  // Rows count from 1 within the window: with top at 22, row 2 is screen row 23. A row outside
  // leaves the text empty, with status still WindowDone.
  const int screenRow = window->top + row - 1;
  if (row < 1 || screenRow > window->bottom) return;
  for (int column = window->left; column <= window->right; ++column) {
    text += char(LoadCell(*window, screenRow, column).character);
  }
}

void GetWindowCursor(int16_t handle, int16_t& row, int16_t& column, int16_t& status) {
  TextWindow* window = SelectWindow(handle, status);
  if (window == nullptr) return;
  // Counted from the screen's corner, not the window's.
  row = int16_t(window->cursorRow + 1);
  column = int16_t(window->cursorColumn + 1);
}

void SetWindowCursor(int16_t handle, int16_t row, int16_t column, int16_t& status) {
  TextWindow* window = SelectWindow(handle, status);
  if (window == nullptr) return;
  PlaceCursorInWindow(*window, row - 1, column - 1);
  MoveHardwareCursor(*window);
}

void ClearWindow(int16_t handle, int16_t& status) {
  TextWindow* window = SelectWindow(handle, status);
  if (window == nullptr) return;
  BlankWindow(*window);
  MoveHardwareCursor(*window);
}

void SetWindowAttribute(int16_t handle, int16_t attribute, int16_t& status) {
  TextWindow* window = SelectWindow(handle, status);
  if (window == nullptr) return;
  window->attribute = uint8_t(attribute);
}

void SetTabSize(int16_t handle, int16_t size, int16_t& status) {
  TextWindow* window = SelectWindow(handle, status);
  if (window == nullptr) return;
  window->tabSize = uint8_t(size);
}

void SetWordWrap(int16_t handle, int16_t on, int16_t& status) {
  TextWindow* window = SelectWindow(handle, status);
  if (window == nullptr) return;
  window->wordWrap = on != 0 ? 1 : 0;
}

void SetBellMode(int16_t mode) {
  // An unknown mode is ignored and the earlier one stays.
  if (mode == BiosBell || mode == TwoToneBell || mode == SilentBell)
    windowLibrary.bellMode = uint8_t(mode);
}

void ResetScreenWindows() {
  for (TextWindow& window : textWindows) window = TextWindow{};
  // The default segment is 0 again, so the next DefineWindow detects the adapter anew.
  windowLibrary = WindowLibrary{};
}

}  // namespace quillon
