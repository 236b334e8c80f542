#pragma once
// Text windows on the local screen, written straight into text-mode video memory. Two windows
// exist, handles 1 and 2. Every operation reports its status through its last argument.
#include <cstdint>
#include <string>
#include <string_view>

constexpr int16_t CallerWindow = 1;  // screen rows 1 to 23
constexpr int16_t StatusWindow = 2;  // screen rows 24 and 25

// Status codes.
constexpr int16_t WindowDone = 0;
constexpr int16_t BadWindowHandle = -1;
constexpr int16_t BadWindowPage = -10;
constexpr int16_t WindowNotDefined = -11;

// Bell modes.
constexpr int16_t BiosBell = 0;
constexpr int16_t TwoToneBell = 1;
constexpr int16_t SilentBell = 255;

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

// Rows and columns are 1-based screen coordinates.
void DefineWindow(int16_t handle, int16_t page, int16_t top, int16_t left, int16_t bottom,
                  int16_t right, int16_t& status);
void SetAnsiOutput(int16_t handle, int16_t& status);
void SetPlainOutput(int16_t handle, int16_t& status);
void SetVideoSegment(int16_t handle, int16_t segment, int16_t& status);
void WriteWindowText(int16_t handle, std::string_view text, int16_t& status);
// The text and then CR LF, with one move of the hardware cursor at the end.
void WriteWindowLine(int16_t handle, std::string_view text, int16_t& status);
void GetWindowCursor(int16_t handle, int16_t& row, int16_t& column, int16_t& status);
void SetWindowCursor(int16_t handle, int16_t row, int16_t column, int16_t& status);
void ClearWindow(int16_t handle, int16_t& status);
void SetWindowAttribute(int16_t handle, int16_t attribute, int16_t& status);
void SetTabSize(int16_t handle, int16_t size, int16_t& status);
void SetWordWrap(int16_t handle, int16_t on, int16_t& status);
void SetBellMode(int16_t mode);

// Both records and the library state back to their start-of-program values.
void ResetScreenWindows();
