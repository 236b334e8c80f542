#pragma once
// Text windows on the local screen (their operations in quillon/screen.h): the records behind
// the two handles.
#include <cstdint>
#include <string>
#include <string_view>

#include "quillon/screen.h"

namespace quillon {

constexpr uint8_t windowUndefined = 255;  // `top` of a window never defined
constexpr int ansiParamCount = 10;

// `ansiState` values.
constexpr uint8_t ansiNormal = 0;
constexpr uint8_t ansiAfterEscape = 1;
constexpr uint8_t ansiInSequence = 2;

// Positions are 0-based screen coordinates, not relative to the window.
struct TextWindow {
  bool ansiOutput = false;
  uint16_t pageOffset = 0;
  uint8_t cursorColumn = 0;
  uint8_t cursorRow = 0;
  uint16_t videoSegment = 0;
  uint16_t writeOffset = 0;  // the cell under the cursor
  uint16_t snowPort = 0;     // polled before every cell access; 0 = no waiting
  uint16_t screenColumns = 0;
  uint8_t page = 0;
  uint8_t top = windowUndefined;
  uint8_t left = 0;
  uint8_t bottom = 0;
  uint8_t right = 0;
  uint8_t wordWrap = 0;
  uint8_t attribute = 0x07;
  uint8_t tabSize = 8;
  uint16_t ansiParams[ansiParamCount] = {};
  uint8_t ansiParamIndex = 0;
  uint16_t savedCursor = 0;  // row in the high byte, column in the low byte
  uint8_t ansiState = ansiNormal;

  bool operator==(const TextWindow&) const = default;
};

struct WindowLibrary {
  uint16_t defaultSegment = 0;  // 0 until detected or set
  bool noSnow = false;          // monochrome, EGA or better: no retrace wait
  uint8_t bellMode = TwoToneBell;
};

extern TextWindow textWindows[2];
extern WindowLibrary windowLibrary;

// The record of a handle, with status WindowDone; null and BadWindowHandle for any other.
TextWindow* SelectWindow(int16_t handle, int16_t& status);

// The text and then CR LF, with one move of the hardware cursor at the end.
void WriteWindowLine(int16_t handle, std::string_view text, int16_t& status);

// Both records and the library state back to their start-of-program values.
void ResetScreenWindows();

}  // namespace quillon
