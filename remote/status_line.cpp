#include "remote/status_line.h"

#include <string>

#include "door/door_config.h"
#include "door/pc_colours.h"
#include "dropfiles/caller_session.h"
#include "dropfiles/number_text.h"
#include "output/colour_codes.h"
#include "output/output_state.h"
#include "output/print_text.h"
#include "platform/dos/dos.h"
#include "remote/remote_channel.h"
#include "screen/text_window.h"

namespace {

constexpr int statusTopRow = 24;
constexpr int statusBottomRow = 25;
constexpr int lastColumn = 80;  // never written: the window would break the line there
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

// Centred in the title field; a title too long for it is cut rather than pushing the clock
// onto the last column.
std::string CentredTitle() {
  std::string title = doorConfig.doorName + " " + doorConfig.doorVersion;
  if (title.size() >= titleField) return title.substr(0, titleField);
  return std::string((titleField - title.size()) / 2, ' ') + title;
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
  LocalWrite(" (" + RateText() + ") " + callerSession.userName, false);
  PadToColumn(40);
  LocalWrite("(" + SwitchLetters() + ")", false);
  PadToColumn(46);
  LocalWrite("(" + GraphicsText() + ")", false);
  PadToColumn(62);
  LocalWrite("Timeleft : " + NumberText(callerSession.minutesLeft), false);
  PadToColumn(lastColumn);
}

void DrawDoorRow() {
  SetLocalCursor(statusBottomRow, 1);
  SetLocalColour(blue, white);
  LocalWrite(" Tesseravane 4.0B", false);
  SetLocalColour(black, white);
  LocalWrite(CentredTitle(), false);
  PadToColumn(68);
  LocalWrite(callerSession.startTime, false);
  std::string flags;
  if (callerSession.exitToDos == flagOn) flags += 'X';
  if (callerSession.sysopNext == flagOn) flags += 'N';
  SetLocalColour(blinkingWhite, black);
  LocalWrite(flags, false);
  SetLocalColour(black, white);
  if (flags.empty()) LocalWrite(" ", false);
  LocalWrite(TimeOfDayText().substr(0, 5), false);
  PadToColumn(lastColumn);
}

}  // namespace

void DrawStatusLine() {
  int16_t row, column, status;
  GetWindowCursor(outputState.currentWindow, row, column, status);
  HideLocalCursor();
  outputState.currentWindow = StatusWindow;
  DrawCallerRow();
  DrawDoorRow();
  ShowLocalCursor();
  outputState.currentWindow = CallerWindow;
  SetWindowCursor(CallerWindow, row, column, status);
}

void PadToColumn(int column) {
  const int cursorColumn = LocalCursorColumn();
  if (cursorColumn < column) LocalWrite(std::string(size_t(column - cursorColumn), ' '), false);
}
