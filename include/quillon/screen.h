#pragma once
// Text windows on the sysop's screen, written straight into text-mode video memory. Two windows
// exist, handles 1 and 2: StartDoor makes CallerWindow (rows 1 to 23, a mirror of what the
// caller sees) and StatusWindow (rows 24 and 25, the status line). Every operation reports its
// status through its last argument.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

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

// Rows and columns are 1-based screen coordinates.
void DefineWindow(int16_t handle, int16_t page, int16_t top, int16_t left, int16_t bottom,
                  int16_t right, int16_t& status);
void SetAnsiOutput(int16_t handle, int16_t& status);
void SetPlainOutput(int16_t handle, int16_t& status);
void SetVideoSegment(int16_t handle, int16_t segment, int16_t& status);
void WriteWindowText(int16_t handle, std::string_view text, int16_t& status);
void GetWindowCursor(int16_t handle, int16_t& row, int16_t& column, int16_t& status);
// The characters one row of the window shows, row 1 its top; empty for a row outside it.
void ReadWindowRow(int16_t handle, int16_t row, std::string& text, int16_t& status);
void SetWindowCursor(int16_t handle, int16_t row, int16_t column, int16_t& status);
void ClearWindow(int16_t handle, int16_t& status);
void SetWindowAttribute(int16_t handle, int16_t attribute, int16_t& status);
void SetTabSize(int16_t handle, int16_t size, int16_t& status);
void SetWordWrap(int16_t handle, int16_t on, int16_t& status);
void SetBellMode(int16_t mode);

}  // namespace quillon
