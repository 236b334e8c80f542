#pragma once
/// \file
/// Text windows on the sysop's screen, written straight into text-mode video memory. Two
/// windows exist, handles 1 and 2: StartDoor makes CallerWindow (rows 1 to 23, a mirror of what
/// the caller sees) and StatusWindow (rows 24 and 25, the status line). Every operation reports
/// its status through its last argument.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

constexpr int16_t CallerWindow = 1;  ///< Screen rows 1 to 23, what the caller sees.
constexpr int16_t StatusWindow = 2;  ///< Screen rows 24 and 25, the status line.

// Status codes.
constexpr int16_t WindowDone = 0;          ///< Done.
constexpr int16_t BadWindowHandle = -1;    ///< No window has the handle.
constexpr int16_t BadWindowPage = -10;     ///< The video page does not exist.
constexpr int16_t WindowNotDefined = -11;  ///< The window was never defined.

// Bell modes.
constexpr int16_t BiosBell = 0;      ///< The BIOS's beep.
constexpr int16_t TwoToneBell = 1;   ///< A two-tone bell.
constexpr int16_t SilentBell = 255;  ///< No sound.

// Rows and columns are 1-based screen coordinates.

/// Places the window on a video page, from its top left to its bottom right corner.
void DefineWindow(int16_t handle, int16_t page, int16_t top, int16_t left, int16_t bottom,
                  int16_t right, int16_t& status);
/// The window reads ANSI sequences in the text written to it.
void SetAnsiOutput(int16_t handle, int16_t& status);
/// The window shows every byte written to it as a character.
void SetPlainOutput(int16_t handle, int16_t& status);
/// The video memory segment the window, and every window defined after it, writes to.
void SetVideoSegment(int16_t handle, int16_t segment, int16_t& status);
/// Writes the text at the window's cursor, scrolling the window as it fills.
void WriteWindowText(int16_t handle, std::string_view text, int16_t& status);
/// Where the window's cursor stands.
void GetWindowCursor(int16_t handle, int16_t& row, int16_t& column, int16_t& status);
/// The characters one row of the window shows, row 1 its top; empty for a row outside it.
void ReadWindowRow(int16_t handle, int16_t row, std::string& text, int16_t& status);
/// Moves the window's cursor, kept inside the window.
void SetWindowCursor(int16_t handle, int16_t row, int16_t column, int16_t& status);
/// Blanks the window in its attribute and puts its cursor home.
void ClearWindow(int16_t handle, int16_t& status);
/// The colour attribute of the window's next writes: background times 16 plus foreground.
void SetWindowAttribute(int16_t handle, int16_t attribute, int16_t& status);
/// The distance between the window's tab stops.
void SetTabSize(int16_t handle, int16_t size, int16_t& status);
/// With `on` not 0 a word that reaches the window's right edge goes on to the next row whole;
/// with 0 the text breaks at the edge.
void SetWordWrap(int16_t handle, int16_t on, int16_t& status);
/// How a BEL written to a window sounds: BiosBell, TwoToneBell or SilentBell; other values are
/// ignored.
void SetBellMode(int16_t mode);

}  // namespace quillon
