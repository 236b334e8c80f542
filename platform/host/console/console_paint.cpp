#include "platform/host/console/console_paint.h"

#include "platform/host/console/cp437.h"

namespace {

constexpr char clearScreen[] = "\x1b[0m\x1b[H\x1b[2J";
constexpr char hideCursor[] = "\x1b[?25l";
constexpr char showCursor[] = "\x1b[?25h";

// SGR colour numbers run red-green-blue; the PC's run blue-green-red.
constexpr int ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int sgrForeground = 30;
constexpr int sgrBrightForeground = 90;
constexpr int sgrBackground = 40;
constexpr int sgrBlink = 5;
constexpr int sgrBlinkOff = 25;

int Foreground(uint8_t attribute) { return attribute & (attributeForeground | attributeBright); }
int Background(uint8_t attribute) { return (attribute & attributeBackground) >> 4; }
bool Blinking(uint8_t attribute) { return attribute & attributeBlink; }

int ForegroundCode(uint8_t attribute) {
  int colour = Foreground(attribute);
  return (colour & attributeBright ? sgrBrightForeground : sgrForeground) +
         ansiColour[colour & attributeForeground];
}

int BackgroundCode(uint8_t attribute) { return sgrBackground + ansiColour[Background(attribute)]; }

bool Blank(uint8_t character) { return character == ' ' || character == 0x00 || character == 0xFF; }

bool SameCell(VideoCell a, VideoCell b) {
  return a.character == b.character && a.attribute == b.attribute;
}

// A blank shows only its background: the terminal's foreground and blink may stay as they are.
bool AttributeFits(int current, VideoCell cell) {
  if (current < 0) return false;
  if (Blank(cell.character)) return Background(uint8_t(current)) == Background(cell.attribute);
  return current == cell.attribute;
}

void AppendNumber(std::string& out, int number) { out += std::to_string(number); }

void AppendCursorPosition(std::string& out, int row, int column) {
  out += "\x1b[";
  if (row > 0 || column > 0) AppendNumber(out, row + 1);
  if (column > 0) {
    out += ';';
    AppendNumber(out, column + 1);
  }
  out += 'H';
}

void AppendCursorForward(std::string& out, int count) {
  out += "\x1b[";
  if (count > 1) AppendNumber(out, count);
  out += 'C';
}

void AppendCursorBackward(std::string& out, int count) {
  out += "\x1b[";
  if (count > 1) AppendNumber(out, count);
  out += 'D';
}

// The cells between the terminal's cursor and `column` already show what they should; writing
// them again is shorter than a cursor move when they are few and in the current attribute.
bool RewriteGap(const ConsolePainter& painter, const ConsoleFrame& frame, int row, int column,
                size_t budget, std::string& gap) {
  for (int c = painter.column; c < column; ++c) {
    VideoCell cell = frame.cells[row][c];
    if (!AttributeFits(painter.attribute, cell)) return false;
    AppendCellGlyph(gap, cell.character);
    if (gap.size() >= budget) return false;
  }
  return true;
}

void MoveTo(ConsolePainter& painter, const ConsoleFrame& frame, int row, int column,
            std::string& out) {
  bool known = painter.row >= 0 && painter.column >= 0;
  if (known && !painter.wrapPending && painter.row == row && painter.column == column) return;
  std::string move;
  if (known && painter.wrapPending) {
    if (row == painter.row && column == 0) move = "\r";
    else if (row == painter.row + 1 && column == 0) move = "\r\n";
  } else if (known && row == painter.row) {
    if (column == 0) {
      move = "\r";
    } else if (column > painter.column) {
      AppendCursorForward(move, column - painter.column);
      std::string gap;
      if (RewriteGap(painter, frame, row, column, move.size(), gap)) move = gap;
    } else {
      AppendCursorBackward(move, painter.column - column);
    }
  } else if (known && row == painter.row + 1 && column == 0) {
    move = "\r\n";
  }
  if (move.empty()) AppendCursorPosition(move, row, column);
  out += move;
  painter.row = row;
  painter.column = column;
  painter.wrapPending = false;
}

void SetAttribute(ConsolePainter& painter, VideoCell cell, std::string& out) {
  if (AttributeFits(painter.attribute, cell)) return;
  out += AttributeSequence(painter.attribute, cell.attribute);
  painter.attribute = cell.attribute;
}

void PutCell(ConsolePainter& painter, const ConsoleFrame& frame, int row, int column,
             std::string& out) {
  VideoCell cell = frame.cells[row][column];
  MoveTo(painter, frame, row, column, out);
  SetAttribute(painter, cell, out);
  AppendCellGlyph(out, cell.character);
  if (column + 1 < textColumns) {
    painter.column = column + 1;
  } else {
    painter.wrapPending = true;
  }
}

bool CursorOnPage(const ConsoleFrame& frame) {
  return frame.cursorShown && frame.cursorRow >= 0 && frame.cursorRow < textRows && frame.cursorColumn >= 0 &&
         frame.cursorColumn < textColumns;
}

}  // namespace

std::string AttributeSequence(int current, uint8_t attribute) {
  std::string params;
  auto add = [&params](int code) {
    if (!params.empty()) params += ';';
    params += std::to_string(code);
  };
  if (current < 0) {
    add(0);
    add(ForegroundCode(attribute));
    add(BackgroundCode(attribute));
    if (Blinking(attribute)) add(sgrBlink);
  } else {
    uint8_t from = uint8_t(current);
    if (Foreground(from) != Foreground(attribute)) add(ForegroundCode(attribute));
    if (Background(from) != Background(attribute)) add(BackgroundCode(attribute));
    if (Blinking(from) != Blinking(attribute)) add(Blinking(attribute) ? sgrBlink : sgrBlinkOff);
  }
  if (params.empty()) return params;
  return "\x1b[" + params + "m";
}

void CaptureFrame(ConsoleFrame& frame) {
  for (int row = 0; row < textRows; ++row)
    for (int column = 0; column < textColumns; ++column)
      frame.cells[row][column] = ReadVideoCell(0, row, column);
  GetHardwareCursor(0, frame.cursorRow, frame.cursorColumn);
  frame.cursorShown = HardwareCursorShown();
}

void PaintFrame(ConsolePainter& painter, const ConsoleFrame& frame, std::string& out) {
  bool whole = !painter.drawn;
  if (whole) {
    out += clearScreen;
    out += hideCursor;
    painter.cursorHidden = true;
    painter.row = 0;
    painter.column = 0;
    painter.wrapPending = false;
    painter.attribute = -1;
  }
  for (int row = 0; row < textRows; ++row)
    for (int column = 0; column < textColumns; ++column)
      if (whole || !SameCell(painter.shown.cells[row][column], frame.cells[row][column]))
        PutCell(painter, frame, row, column, out);

  bool visible = CursorOnPage(frame);
  if (visible) MoveTo(painter, frame, frame.cursorRow, frame.cursorColumn, out);
  if (visible == painter.cursorHidden) {
    out += visible ? showCursor : hideCursor;
    painter.cursorHidden = !visible;
  }
  painter.shown = frame;
  painter.drawn = true;
}

void PaintRelease(ConsolePainter& painter, std::string& out) {
  out += consoleReleaseSequence;
  painter = ConsolePainter{};
}
