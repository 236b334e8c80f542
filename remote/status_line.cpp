#include "remote/status_line.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "door/door_config.h"
#include "dropfiles/caller_session.h"
#include "dropfiles/number_text.h"
#include "output/colour_codes.h"
#include "output/output_state.h"
#include "output/print_text.h"
#include "platform/dos/dos.h"
#include "platform/pc/memory.h"
#include "quillon/print.h"
#include "remote/remote_channel.h"
#include "screen/text_window.h"

namespace quillon {

namespace {

constexpr int statusTopRow = 24;
constexpr int statusBottomRow = 25;
constexpr int lastColumn = 80;  // never written: the window would break the line there
constexpr int switchesColumn = 40;
constexpr size_t titleField = 48;

// The status line's own colours beside the framework's; 16 and up blink.
constexpr int blue = 1;
constexpr int red = 4;
constexpr int blinkingWhite = 23;

constexpr float flagOn = -1;

std::string RateText() {
  if (LocalSession()) return "Local";
  return Trim(NumberText(float(callerSession.baudRate)));
}

std::string NodeText() {
  std::string node = Trim(NumberText(callerSession.nodeNumber));
  if (node.size() == 1) node += ' ';
  return node;
}

std::string SwitchLetters() {
  std::string letters;
  if (callerSession.printerOn == flagOn) letters += 'P';
  if (callerSession.pageBell == flagOn) letters += 'B';
  if (callerSession.callerAlarm == flagOn) letters += 'A';
  return letters;
}

std::string GraphicsText() {
  if (callerSession.graphicsMode == 2) return "AVT";
  if (callerSession.graphicsMode == 1) return "GR";
  if (callerSession.graphicsMode == 0) return "NGR";
  return "";
}

// Centred in the title field; a title too long for it starts right after the framework's name.
std::string CentredTitle() {
  std::string title = doorConfig.doorName + " " + doorConfig.doorVersion;
  if (title.size() >= titleField) return title;
  return std::string((titleField - title.size()) / 2, ' ') + title;
}

// The text from the cursor, cut before column `next`, where the next field begins: a long
// value never pushes the fields after it out of their columns.
void WriteBefore(int next, const std::string& text) {
  LocalWrite(text.substr(0, size_t(std::max(0, next - LocalCursorColumn()))), false);
}

// A time or flag that a long title has pushed on shows whole or not at all: a cut "10:15"
// would read as another time.
void WriteWhole(const std::string& text) {
  if (LocalCursorColumn() + int(text.size()) <= lastColumn) LocalWrite(text, false);
}

void DrawCallerRow() {
  SetLocalCursor(statusTopRow, 1);
  if (doorConfig.fileSharing) {
    SetLocalColour(yellow, red);
    LocalWrite(NodeText(), false);
  } else {
    SetLocalColour(black, white);
    LocalWrite("  ", false);
  }
  SetLocalCursor(statusTopRow, 3);
  SetLocalColour(black, white);
  // The name is the BBS's record of the caller, not the sysop's text: shown, never obeyed.
  WriteBefore(switchesColumn, " (" + RateText() + ") " + LiteralText(callerSession.userName));
  PadToColumn(switchesColumn);
  LocalWrite("(" + SwitchLetters() + ")", false);
  PadToColumn(46);
  LocalWrite("(" + GraphicsText() + ")", false);
  PadToColumn(62);
  WriteBefore(lastColumn, "Timeleft : " + NumberText(callerSession.minutesLeft));
  PadToColumn(lastColumn);
}

void DrawDoorRow() {
  SetLocalCursor(statusBottomRow, 1);
  SetLocalColour(blue, white);
  LocalWrite(" Tesseravane 4.0B", false);
  SetLocalColour(black, white);
  WriteBefore(lastColumn, CentredTitle());
  PadToColumn(68);
  WriteWhole(callerSession.startTime);
  std::string flags;
  if (callerSession.exitToDos == flagOn) flags += 'X';
  if (callerSession.sysopNext == flagOn) flags += 'N';
  SetLocalColour(blinkingWhite, black);
  WriteWhole(flags);
  SetLocalColour(black, white);
  if (flags.empty()) WriteWhole(" ");
  WriteWhole(TimeOfDayText().substr(0, 5));
  PadToColumn(lastColumn);
}

// The clock as the door row shows it: hours and minutes.
int ClockMinute() { return int(TimeOfDaySeconds()) / 60; }

// Everything the two rows show.
struct StatusFields {
  bool fileSharing = false;
  float nodeNumber = 0;
  bool local = false;
  int32_t baudRate = 0;
  std::string userName;
  float printerOn = 0, pageBell = 0, callerAlarm = 0, graphicsMode = 0, minutesLeft = 0;
  std::string doorName, doorVersion, startTime;
  float exitToDos = 0, sysopNext = 0;
  int clockMinute = 0;
};

StatusFields CurrentFields() {
  const CallerSession& s = callerSession;
  return {doorConfig.fileSharing,
          s.nodeNumber,
          LocalSession(),
          s.baudRate,
          s.userName,
          s.printerOn,
          s.pageBell,
          s.callerAlarm,
          s.graphicsMode,
          s.minutesLeft,
          doorConfig.doorName,
          doorConfig.doorVersion,
          s.startTime,
          s.exitToDos,
          s.sysopNext,
          ClockMinute()};
}

// Compared where they stand, without a copy: this runs before every printed text.
bool FieldsAsShown(const StatusFields& f) {
  const CallerSession& s = callerSession;
  return f.fileSharing == doorConfig.fileSharing && f.nodeNumber == s.nodeNumber &&
         f.baudRate == s.baudRate && f.printerOn == s.printerOn && f.pageBell == s.pageBell &&
         f.callerAlarm == s.callerAlarm && f.graphicsMode == s.graphicsMode &&
         f.minutesLeft == s.minutesLeft && f.exitToDos == s.exitToDos &&
         f.sysopNext == s.sysopNext && f.local == LocalSession() && f.userName == s.userName &&
         f.startTime == s.startTime && f.doorName == doorConfig.doorName &&
         f.doorVersion == doorConfig.doorVersion && f.clockMinute == ClockMinute();
}

// Where a row of the window starts in video memory, and how many bytes its cells take.
const uint8_t* RowCells(const TextWindow& window, int row) {
  return RealPointer(window.videoSegment,
                     uint16_t(window.pageOffset + (row * window.screenColumns + window.left) * 2));
}

size_t RowBytes(const TextWindow& window) { return size_t(window.right - window.left + 1) * 2; }

// The status window's cells, row by row.
std::string WindowCells(const TextWindow& window) {
  std::string cells;
  for (int row = window.top; row <= window.bottom; ++row)
    cells.append(reinterpret_cast<const char*>(RowCells(window, row)), RowBytes(window));
  return cells;
}

bool CellsAsSaved(const TextWindow& window, const std::string& saved) {
  const size_t width = RowBytes(window);
  size_t at = 0;
  for (int row = window.top; row <= window.bottom; ++row, at += width)
    if (at + width > saved.size() || std::memcmp(RowCells(window, row), &saved[at], width) != 0)
      return false;
  return true;
}

// What the last drawing showed and left behind. Drawing the same fields again over the same
// cells and window state would write exactly what is there, so it is left out: the status line
// is drawn before every printed text.
struct StatusDrawn {
  bool valid = false;
  StatusFields fields;
  TextWindow window;
  std::string cells;
};

StatusDrawn drawn;

const TextWindow* StatusWindowRecord() {
  int16_t status;
  return SelectWindow(StatusWindow, status);
}

// The record compared as bytes: the saved one is a copy of it, so equal bytes mean equal
// fields, and a record that differs only in its padding is merely drawn again. A run of
// 10,000 nodes takes 65.5M instructions so and 66.5M with the fields' operator== (callgrind).
bool SameWindow(const TextWindow& window, const TextWindow& saved) {
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): padding only costs a redraw
  return std::memcmp(&window, &saved, sizeof window) == 0;
}

bool UnchangedSinceDrawn() {
  const TextWindow* window = StatusWindowRecord();
  return drawn.valid && window && SameWindow(*window, drawn.window) &&
         FieldsAsShown(drawn.fields) && CellsAsSaved(*window, drawn.cells);
}

}  // namespace

void DrawStatusLine() {
  // The usual case: the caller window is current and nothing shown has changed.
  if (outputState.currentWindow == CallerWindow && UnchangedSinceDrawn() &&
      LocalCursorOnCallerWindow())
    return;
  int16_t row, column, status;
  GetWindowCursor(outputState.currentWindow, row, column, status);
  if (!UnchangedSinceDrawn()) {
    const StatusFields fields = CurrentFields();
    HideLocalCursor();
    outputState.currentWindow = StatusWindow;
    DrawCallerRow();
    DrawDoorRow();
    const TextWindow* window = StatusWindowRecord();
    drawn = window ? StatusDrawn{true, fields, *window, WindowCells(*window)} : StatusDrawn{};
  }
  ShowLocalCursor();
  outputState.currentWindow = CallerWindow;
  SetWindowCursor(CallerWindow, row, column, status);
}

void PadToColumn(int column) {
  const int cursorColumn = LocalCursorColumn();
  if (cursorColumn < column) LocalWrite(std::string(size_t(column - cursorColumn), ' '), false);
}

}  // namespace quillon
