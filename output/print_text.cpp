#include "output/print_text.h"

#include <algorithm>
#include <cmath>

#include "dropfiles/caller_session.h"
#include "output/caller_port.h"
#include "output/colour_codes.h"
#include "output/output_state.h"
#include "output/utility_commands.h"
#include "remote/remote_channel.h"
#include "remote/status_line.h"
#include "remote/time_limit.h"
#include "screen/control_bytes.h"
#include "screen/text_window.h"
#include "screen/window_bell.h"

namespace {

constexpr int screenWidth = 80;
constexpr int callerWindowRows = 23;
const std::string lineEnd = "\r\n";
const std::string eraseBack = "\b \b";

constexpr unsigned char firstPrintable = 0x20;

constexpr int pagingMore = 1;
constexpr int pagingPressAnyKey = 2;

// The prompt that `pagingMode` asks for at a full page; it resets the count itself.
void PagePrompt() {
  outputState.utilityCommand = outputState.pagingMode == pagingMore ? "MORE" : "PRES";
  RunUtilityCommand();
}

// A byte a literal print shows as a blank.
bool Unprintable(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < firstPrintable || byte == rubout;
}

// EmitCodedText's counterpart for literal text: the status line first, the carrier after.
// The text is copied only when it holds a byte to blank, which names and fields seldom do.
void EmitLiteralText(const std::string& text) {
  DrawStatusLine();
  const bool printable = std::none_of(text.begin(), text.end(), Unprintable);
  const std::string blanked = printable ? std::string() : LiteralText(text);
  const std::string& shown = printable ? text : blanked;
  if (!LocalSession()) {
    for (char c : shown) WritePortCharacter(c);
  }
  LocalWrite(shown, false);
  if (!LocalSession() && CarrierPresent() == 0) HandleCarrierLoss();
}

// What PrintText and PrintLiteral do around the text itself.
void PrintWith(const std::string& text, int bell, int newlines, int colour,
               void (*emit)(const std::string&)) {
  SendToCaller(ColourSequence(colour, outputState.currentBackground));
  // Padded for a tab column only: the text is not copied otherwise.
  std::string padded;
  if (outputState.tabColumn != 0) {
    int pad = std::max(0, outputState.tabColumn - LocalCursorColumn());
    padded = std::string(size_t(pad), ' ') + text;
    outputState.tabColumn = 0;
  }
  const std::string& shown = padded.empty() ? text : padded;
  if (outputState.timeCheckSkip != "N") {
    callerSession.minutesLeft = MinutesLeftNow();
    CheckTimeLimit(callerSession.minutesLeft);
  } else {
    outputState.timeCheckSkip = "Y";
  }
  emit(shown);
  if (bell == 1) RingBell();
  if (newlines > 0) NewLines(newlines);
}

}  // namespace

void PrintText(const std::string& text, int bell, int newlines, int colour) {
  PrintWith(text, bell, newlines, colour, EmitCodedText);
}

void PrintLiteral(const std::string& text, int bell, int newlines, int colour) {
  PrintWith(text, bell, newlines, colour, EmitLiteralText);
}

std::string LiteralText(std::string_view text) {
  std::string shown(text);
  std::replace_if(shown.begin(), shown.end(), Unprintable, ' ');
  return shown;
}

void NewLines(int n) {
  const bool prompts =
      outputState.pagingMode == pagingMore || outputState.pagingMode == pagingPressAnyKey;
  if (!prompts && outputState.lineCount > callerWindowRows) outputState.lineCount = 0;
  for (int i = 0; i < n; ++i) {
    LocalWrite("", true);
    SendToCaller(lineEnd);
  }
  outputState.lineCount += n;
  // The prompt comes once the line is ended: before, it would stand beside the line's text,
  // and wiping the prompt would wipe that text with it.
  if (prompts && outputState.lineCount > callerWindowRows) PagePrompt();
}

void ClearScreen() {
  DrainOutput();
  outputState.currentWindow = CallerWindow;
  outputState.lineCount = 0;
  std::string colours = ColourSequence(outputState.currentForeground, outputState.currentBackground);
  int16_t status;
  ClearWindow(CallerWindow, status);
  if (!LocalSession()) {
    if (outputState.clearStyle == 1) {
      SendToCaller(colours);
      DrainOutput();
      SendToCaller("\x1b[H");
      DrainOutput();
      SendToCaller("\x1b[2J");
    } else {
      SendToCaller(std::string(1, char(formFeed)));
    }
  }
  DrainOutput();
  DrawStatusLine();
}

void RingBell() {
  // The DOS console's BEL is the BIOS teletype's.
  if (callerSession.pageBell == -1) BiosTeletypeBell();
  SendToCaller(std::string(1, char(bellCharacter)));
}

void EraseBack(int times) {
  for (int i = 0; i < times; ++i) {
    LocalWrite(eraseBack, false);
    SendToCaller(eraseBack);
  }
}

void EraseLine() { EraseBack(LocalCursorColumn() - 1); }

void EraseToColumn(int column) { EraseBack(LocalCursorColumn() - column); }

// The channel's wait tests the carrier and gives up on a stalled line, so a caller who hung up
// cannot hold the door here.
void DrainOutput() { DrainCallerOutput(); }

void CentreNextText(const std::string& text) {
  int length = int(VisibleText(text).size());
  outputState.tabColumn = int(std::floor((screenWidth - length) / 2.0));
}

void PositionCursor(int row, int column) {
  constexpr float ansiGraphics = 1;
  if (callerSession.graphicsMode != ansiGraphics) return;
  std::string sequence = "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "f";
  SetLocalCursor(std::min(row, callerWindowRows), std::min(column, screenWidth));
  if (!LocalSession()) SendToCaller(sequence);
}
