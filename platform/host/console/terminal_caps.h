#pragma once
// What a terminal's terminfo entry offers for drawing the page, expanded once into plain byte
// strings (padding dropped: nothing on the far side of a pty needs it), so that painting a
// frame makes no terminfo calls. An empty string: the terminal lacks it.
#include <array>
#include <string>
#include <vector>

#include "platform/pc/video_memory.h"

namespace quillon {

// Rows the console ever addresses: the page and the row below it.
constexpr int addressedRows = textRows + 1;

// The tables of moves are filled when the entry is loaded: empty, they cost a run with no
// console nothing to make and nothing to free.
struct TerminalCaps {
  std::vector<std::array<std::string, textColumns>> cursorAddress;  // cup: [row][column]
  std::string home;                                                 // home
  std::string carriageReturn;                                       // cr
  std::string down;                                                 // cud1 (never scrolls)
  std::vector<std::string> forward;   // [n]: n columns right (cuf or cuf1 repeated)
  std::vector<std::string> backward;  // [n]: n columns left (cub or cub1 repeated)
  std::string clearScreen;            // clear (homes the cursor too)
  std::string clearToEnd;             // el
  std::string reset;                  // sgr0: every attribute off, default colours
  std::string bold, blink, reverse;
  // With colours: the sequence for each PC foreground (0-15) and background (0-7). On a
  // terminal of 8 colours the bright foregrounds are the dark ones, and `brightIsBold`.
  bool colour = false;
  bool brightIsBold = false;
  bool brightColours = false;  // 16 colours or more: a bright foreground of its own
  std::string foreground[16];
  std::string background[8];
  std::string hideCursor, showCursor;         // civis, cnorm
  std::string autoMarginsOff, autoMarginsOn;  // rmam, smam
  bool autoMargins = false;                   // am: a glyph in the last column moves the cursor on
  bool eatsNewline = false;                   // xenl: ...only when the next glyph comes
  bool movesInStandout = true;                // msgr: moving keeps bold, blink and reverse
  bool backColourErase = false;          // bce: a clear fills with the background colour in force
  int entryLines = 0, entryColumns = 0;  // the entry's size, for a terminal that reports none
};

// The entry for terminal type `name` (TERM when null). False, with the reason in `problem`, when
// there is none or it cannot address the cursor: then no full-screen console can be drawn.
bool LoadTerminalCaps(const char* name, TerminalCaps& caps, std::string& problem);

}  // namespace quillon
