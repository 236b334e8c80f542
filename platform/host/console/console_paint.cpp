#include "platform/host/console/console_paint.h"

#include <vector>

namespace quillon {

namespace {

// What a PC attribute becomes on this terminal.
struct Pen {
  int foreground = -1;  // an index of caps.foreground; -1: none
  int background = -1;
  bool bold = false, blink = false, reverse = false;
  bool operator==(const Pen&) const = default;
};

// How light a PC colour looks (blue, red and green weigh 1, 3 and 6).
int Lightness(int colour) { return (colour & 1) + (colour & 4 ? 3 : 0) + (colour & 2 ? 6 : 0); }

Pen PenFor(const TerminalCaps& caps, uint8_t attribute) {
  Pen pen;
  int foreground = attribute & (attributeForeground | attributeBright);
  int background = (attribute & attributeBackground) >> 4;
  bool bright = attribute & attributeBright;
  if (caps.colour) {
    pen.foreground = caps.brightColours ? foreground : foreground & attributeForeground;
    pen.background = background;
    pen.bold = bright && caps.brightIsBold;
  } else {
    // Without colours the lighter of the two colours is the text's.
    pen.reverse = !caps.reverse.empty() &&
                  Lightness(background) > Lightness(foreground & attributeForeground);
    pen.bold = bright && !caps.bold.empty();
  }
  pen.blink = (attribute & attributeBlink) && !caps.blink.empty();
  return pen;
}

bool HasModes(const Pen& pen) { return pen.bold || pen.blink || pen.reverse; }

bool Blank(uint8_t character) { return character == ' ' || character == 0x00 || character == 0xFF; }

bool SameCell(VideoCell a, VideoCell b) {
  return a.character == b.character && a.attribute == b.attribute;
}

bool SameSize(const ConsoleScreen& a, const ConsoleScreen& b) {
  return a.rows == b.rows && a.columns == b.columns && a.terminalRows == b.terminalRows &&
         a.terminalColumns == b.terminalColumns;
}

// A blank shows only its background: the terminal's foreground, bold and blink may stay.
bool AttributeFits(const TerminalCaps& caps, int current, VideoCell cell) {
  if (current < 0) return false;
  Pen now = PenFor(caps, uint8_t(current));
  Pen wanted = PenFor(caps, cell.attribute);
  if (Blank(cell.character))
    return now.background == wanted.background && now.reverse == wanted.reverse;
  return now == wanted;
}

// A blank in white on black, as a cleared terminal shows it when the clear fills with those.
constexpr VideoCell clearedCell = {' ', 0x07};

struct Painting {
  ConsolePainter& painter;
  const TerminalCaps& caps;
  const ConsoleCharset& charset;
  const ConsoleScreen& screen;
  std::string& out;

  // The cells between the terminal's cursor and `column` already show what they should; writing
  // them again is shorter than a cursor move when they are few and in the current attribute.
  bool RewriteGap(int row, int column, size_t budget, std::string& gap) const {
    for (int c = painter.column; c < column; ++c) {
      VideoCell cell = screen.cells[row][c];
      if (!AttributeFits(caps, painter.attribute, cell)) return false;
      AppendCellGlyph(gap, charset, cell.character);
      if (gap.size() >= budget) return false;
    }
    return true;
  }

  void MoveTo(int row, int column) {
    bool known = painter.row >= 0 && painter.column >= 0;
    if (known && !painter.wrapPending && painter.row == row && painter.column == column) return;
    // A terminal without msgr may carry bold or reverse along a move: switch them off first.
    bool modes = painter.attribute >= 0 && HasModes(PenFor(caps, uint8_t(painter.attribute)));
    if (!caps.movesInStandout && modes) {
      out += caps.reset;
      painter.attribute = -1;
    }
    out += ShortestMove(row, column, known);
    painter.row = row;
    painter.column = column;
    painter.wrapPending = false;
  }

  // The fewest bytes that take the cursor from where it is (`known`) to the cell.
  std::string ShortestMove(int row, int column, bool known) {
    std::string move = caps.cursorAddress[size_t(row)][size_t(column)];
    auto consider = [&move](const std::string& candidate) {
      if (!candidate.empty() && candidate.size() < move.size()) move = candidate;
    };
    if (row == 0 && column == 0) consider(caps.home);
    bool canBreak = !caps.carriageReturn.empty() && !caps.down.empty();
    bool nextRowStart = known && row == painter.row + 1 && column == 0 && canBreak;
    if (known && painter.wrapPending) {
      if (row == painter.row && column == 0) consider(caps.carriageReturn);
      else if (nextRowStart) consider(caps.carriageReturn + caps.down);
    } else if (known && row == painter.row) {
      if (column == 0) {
        consider(caps.carriageReturn);
      } else if (column > painter.column) {
        consider(caps.forward[size_t(column - painter.column)]);
        std::string gap;
        if (RewriteGap(row, column, move.size(), gap)) move = gap;
      } else if (painter.column - column < textColumns) {
        consider(caps.backward[size_t(painter.column - column)]);
      }  // farther back (from just right of the page on a wide terminal): the full address
    } else if (nextRowStart) {
      consider(caps.carriageReturn + caps.down);
    }
    return move;
  }

  void SetAttribute(VideoCell cell) {
    if (AttributeFits(caps, painter.attribute, cell)) return;
    out += AttributeSequence(caps, painter.attribute, cell.attribute);
    painter.attribute = cell.attribute;
  }

  void PutCell(int row, int column) {
    VideoCell cell = screen.cells[row][column];
    bool lastColumn = column + 1 == screen.terminalColumns;
    // Without xenl a glyph in the bottom right corner scrolls the whole terminal up, unless the
    // automatic margins are off while it is written; with no way to turn them off it stays out.
    bool scrolls =
        lastColumn && row + 1 == screen.terminalRows && caps.autoMargins && !caps.eatsNewline;
    if (scrolls && caps.autoMarginsOff.empty()) return;
    MoveTo(row, column);
    SetAttribute(cell);
    if (scrolls) out += caps.autoMarginsOff;
    AppendCellGlyph(out, charset, cell.character);
    if (scrolls) out += caps.autoMarginsOn;
    if (!lastColumn) {
      painter.column = column + 1;
    } else if (scrolls || !caps.autoMargins) {
      painter.column = column;
    } else if (caps.eatsNewline) {
      painter.wrapPending = true;
    } else {
      painter.row = row + 1;
      painter.column = 0;
    }
  }

  void Paint() {
    bool whole = !painter.drawn || !SameSize(painter.shown, screen);
    // Where the clear fills with the colours in force, it leaves the page's blanks in white on
    // black already drawn.
    bool blanksCleared = false;
    if (whole) {
      out += caps.reset;
      painter.attribute = -1;
      blanksCleared = caps.backColourErase && !caps.clearScreen.empty();
      if (blanksCleared) SetAttribute(clearedCell);
      out += caps.clearScreen;
      bool homed = !caps.clearScreen.empty();
      painter.row = painter.column = homed ? 0 : -1;
      painter.wrapPending = false;
      painter.cursorHidden = false;
      if (!caps.hideCursor.empty()) {
        out += caps.hideCursor;
        painter.cursorHidden = true;
      }
    }
    for (int row = 0; row < screen.rows; ++row)
      for (int column = 0; column < screen.columns; ++column) {
        const VideoCell cell = screen.cells[row][column];
        const bool shown = whole ? blanksCleared && Blank(cell.character) &&
                                       AttributeFits(caps, clearedCell.attribute, cell)
                                 : SameCell(painter.shown.cells[row][column], cell);
        if (!shown) PutCell(row, column);
      }

    bool visible = screen.cursorShown;
    if (visible) MoveTo(screen.cursorRow, screen.cursorColumn);
    if (visible && painter.cursorHidden) {
      out += caps.showCursor;
      painter.cursorHidden = false;
    } else if (!visible && !painter.cursorHidden && !caps.hideCursor.empty()) {
      out += caps.hideCursor;
      painter.cursorHidden = true;
    }
    painter.shown = screen;
    painter.drawn = true;
  }
};

bool RowHasText(const ConsoleScreen& screen, int row) {
  for (int column = 0; column < screen.columns; ++column) {
    VideoCell cell = screen.cells[row][column];
    if (!Blank(cell.character) || (cell.attribute & attributeBackground)) return true;
  }
  return false;
}

void ClearRow(const TerminalCaps& caps, const ConsoleScreen& screen, int row, std::string& out) {
  out += caps.cursorAddress[size_t(row)][0];
  if (!caps.clearToEnd.empty()) {
    out += caps.clearToEnd;
    return;
  }
  // Blanks short of the last column, which could wrap or scroll.
  int count = screen.columns < screen.terminalColumns ? screen.columns : screen.columns - 1;
  out.append(size_t(count), ' ');
}

// A piece that ends in a plain SGR sequence (CSI digits m): what comes before it and its
// parameters ("0" for none).
bool SplitRendition(const std::string& piece, std::string& prefix, std::string& parameters) {
  if (piece.size() < 3 || piece.back() != 'm') return false;
  size_t start = piece.rfind("\x1b[");
  if (start == std::string::npos) return false;
  for (size_t at = start + 2; at + 1 < piece.size(); ++at)
    if (!(piece[at] >= '0' && piece[at] <= '9') && piece[at] != ';') return false;
  prefix = piece.substr(0, start);
  parameters = piece.substr(start + 2, piece.size() - start - 3);
  if (parameters.empty()) parameters = "0";
  return true;
}

// SGR takes a list of parameters: the entry's one-at-a-time sequences in one, which keeps a
// changed cell in a few bytes.
std::string Merged(const std::vector<std::string>& pieces) {
  std::string out, pending, prefix, parameters;
  auto flush = [&out, &pending] {
    if (pending.empty()) return;
    out += "\x1b[" + pending + "m";
    pending.clear();
  };
  for (const std::string& piece : pieces) {
    if (!SplitRendition(piece, prefix, parameters)) {
      flush();
      out += piece;
      continue;
    }
    if (!prefix.empty()) {
      flush();
      out += prefix;
    }
    if (!pending.empty()) pending += ';';
    pending += parameters;
  }
  flush();
  return out;
}

}  // namespace

std::string AttributeSequence(const TerminalCaps& caps, int current, uint8_t attribute) {
  Pen wanted = PenFor(caps, attribute);
  Pen now;
  bool fresh = current < 0;
  if (!fresh) {
    now = PenFor(caps, uint8_t(current));
    // Only sgr0 turns a mode off.
    fresh = (now.bold && !wanted.bold) || (now.blink && !wanted.blink) ||
            (now.reverse && !wanted.reverse);
  }
  std::vector<std::string> pieces;
  if (fresh) {
    pieces.push_back(caps.reset);
    now = Pen{};
  }
  if (wanted.bold && !now.bold) pieces.push_back(caps.bold);
  if (wanted.blink && !now.blink) pieces.push_back(caps.blink);
  if (wanted.reverse && !now.reverse) pieces.push_back(caps.reverse);
  if (caps.colour) {
    if (wanted.foreground != now.foreground) pieces.push_back(caps.foreground[wanted.foreground]);
    if (wanted.background != now.background) pieces.push_back(caps.background[wanted.background]);
  }
  return Merged(pieces);
}

void PaintScreen(ConsolePainter& painter, const TerminalCaps& caps, const ConsoleCharset& charset,
                 const ConsoleScreen& screen, std::string& out) {
  Painting{painter, caps, charset, screen, out}.Paint();
}

std::string ReleaseSequence(const ConsolePainter& painter, const TerminalCaps& caps) {
  std::string out = caps.reset;
  const ConsoleScreen& shown = painter.shown;
  int promptRow = textRows;
  if (!painter.drawn) {
    promptRow = -1;
  } else if (shown.terminalRows <= textRows) {
    for (int row = shown.scrolledRows; row < shown.rows; ++row) ClearRow(caps, shown, row, out);
    promptRow = 0;
    for (int row = shown.scrolledRows - 1; row >= 0; --row)
      if (RowHasText(shown, row)) {
        promptRow = row + 1;
        break;
      }
  }
  if (promptRow >= 0) out += caps.cursorAddress[size_t(promptRow)][0];
  out += caps.showCursor;
  return out;
}

void PaintRelease(ConsolePainter& painter, const TerminalCaps& caps, std::string& out) {
  out += ReleaseSequence(painter, caps);
  painter = ConsolePainter{};
}

}  // namespace quillon
