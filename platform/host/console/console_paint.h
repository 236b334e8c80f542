#pragma once
// The composed screen drawn on a terminal through its terminfo capabilities, one frame at a
// time: the painter remembers what the terminal shows and sends only the cells that changed.
#include <string>

#include "platform/host/console/console_charset.h"
#include "platform/host/console/console_view.h"
#include "platform/host/console/terminal_caps.h"

namespace quillon {

// The terminal as the painter left it.
struct ConsolePainter {
  ConsoleScreen shown;  // what the terminal displays, when `drawn`
  bool drawn = false;   // false: the terminal shows something else; the next frame is whole
  int row = -1;         // the terminal's cursor; -1: not known
  int column = -1;
  bool wrapPending = false;  // a glyph went into the last column; the terminal wraps on the next
  int attribute = -1;        // the PC attribute the terminal's rendition stands for; -1: not known
  bool cursorHidden = false;
};

// Appends to `out` what takes the terminal from what it shows to `screen`.
void PaintScreen(ConsolePainter& painter, const TerminalCaps& caps, const ConsoleCharset& charset,
                 const ConsoleScreen& screen, std::string& out);

// What gives the terminal back with the last frame left on it: attributes off, cursor shown,
// and the cursor where a shell's prompt goes. Below the page on a terminal taller than it;
// otherwise the pinned rows are cleared and the prompt goes on the row after the last text.
std::string ReleaseSequence(const ConsolePainter& painter, const TerminalCaps& caps);

// Appends the release sequence; the next frame is drawn whole.
void PaintRelease(ConsolePainter& painter, const TerminalCaps& caps, std::string& out);

// What sets `attribute` on a terminal whose rendition stands for `current` (-1: not known);
// empty when nothing changes.
std::string AttributeSequence(const TerminalCaps& caps, int current, uint8_t attribute);

}  // namespace quillon
