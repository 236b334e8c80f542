#pragma once
// Video page 0 drawn on an ECMA-48 terminal (CUP and SGR only, UTF-8 glyphs), one frame at a
// time: the painter remembers what the terminal shows and sends only the cells that changed.
#include <string>

#include "platform/pc/video_memory.h"

// Page 0 as the monitor shows it: its cells and the hardware cursor (off the page: hidden).
struct ConsoleFrame {
  VideoCell cells[textRows][textColumns] = {};
  int cursorRow = 0;
  int cursorColumn = 0;
  bool cursorShown = true;
};

// The terminal as the painter left it.
struct ConsolePainter {
  ConsoleFrame shown;         // what the terminal displays, when `drawn`
  bool drawn = false;         // false: the terminal shows something else; the next frame is whole
  int row = -1;               // the terminal's cursor; -1: not known
  int column = -1;
  bool wrapPending = false;   // a glyph went into the last column; the terminal wraps on the next
  int attribute = -1;         // the PC attribute the terminal's SGR state stands for; -1: not known
  bool cursorHidden = false;
};

// Sent to give the terminal back: attributes reset, cursor shown on the row below the frame.
inline constexpr char consoleReleaseSequence[] = "\x1b[0m\x1b[?25h\x1b[25H\r\n";

void CaptureFrame(ConsoleFrame& frame);

// Appends to `out` what takes the terminal from what it shows to `frame`.
void PaintFrame(ConsolePainter& painter, const ConsoleFrame& frame, std::string& out);

// Appends the release sequence; the next frame is drawn whole.
void PaintRelease(ConsolePainter& painter, std::string& out);

// The SGR sequence that sets `attribute` on a terminal whose state stands for `current`
// (-1: not known); empty when nothing changes.
std::string AttributeSequence(int current, uint8_t attribute);
