#include "output/print_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "dropfiles/caller_session.h"
#include "output/caller_port.h"
#include "output/colour_codes.h"
#include "output/output_state.h"
#include "output/utility_commands.h"
#include "platform/pc/whole_numbers.h"
#include "remote/remote_channel.h"
#include "remote/status_line.h"
#include "remote/time_limit.h"
#include "screen/control_bytes.h"
#include "screen/text_window.h"
#include "screen/window_bell.h"

namespace quillon {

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
void EmitLiteralText(std::string_view text) {
  DrawStatusLine();
  const bool printable = PrintableAsIs(text);
  const std::string blanked = printable ? std::string() : LiteralText(text);
  const std::string_view shown = printable ? text : std::string_view(blanked);
  if (!LocalSession()) {
    for (char c : shown) WritePortCharacter(c);
  }
  LocalWrite(shown, false);
  if (!LocalSession() && CarrierPresent() == 0) HandleCarrierLoss();
}

// What PrintText and PrintLiteral do around the text itself.
void PrintWith(std::string_view text, int bell, int newlines, int colour,
               void (*emit)(std::string_view)) {
  SendToCaller(ColourSequence(colour, outputState.currentBackground));
  // Padded for a tab column only: the text is not copied otherwise. (Its buffer kept from
  // print to print made no difference: 65,484,921 instructions a run of 10,000 nodes with it,
  // 65,484,374 without, as a row's fields are mostly composed by PrintRow.)
  std::string padded;
  std::string_view shown = text;
  if (outputState.tabColumn != 0) {
    int pad = std::max(0, outputState.tabColumn - LocalCursorColumn());
    padded.assign(size_t(pad), ' ').append(text);
    shown = padded;
    outputState.tabColumn = 0;
  }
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

void PrintText(std::string_view text, int bell, int newlines, int colour) {
  PrintWith(text, bell, newlines, colour, EmitCodedText);
}

void PrintLiteral(std::string_view text, int bell, int newlines, int colour) {
  PrintWith(text, bell, newlines, colour, EmitLiteralText);
}

void PrintRowFieldByField(std::span<const RowField> fields, int colour) {
  for (const RowField& field : fields) {
    outputState.tabColumn = field.column;
    if (field.coded) PrintText(field.text, 0, 0, colour);
    else PrintLiteral(field.text, 0, 0, colour);
  }
}

namespace {

// The row's text, kept from row to row: a run of 10,000 nodes takes 65.5M instructions with
// it and 69.0M when each row allocates its own (callgrind; wall time within noise).
std::string rowRoom;

// A coded text that PrintLiteral shows exactly as PrintText would: no code, no control byte.
bool PlainText(std::string_view text) {
  return text.find('@') == std::string_view::npos && PrintableAsIs(text);
}

// The row as one text, padded as the prints one by one would pad it from the cursor; false
// when the fields' prints would not show as that text: a line break in the current window
// (its last column breaks the line), an escape sequence under way, a code or control byte
// in a coded field, or a tab column already asked for.
bool ComposeRow(std::span<const RowField> fields, std::string& row) {
  int16_t status;
  const TextWindow* window = SelectWindow(outputState.currentWindow, status);
  if (window == nullptr || window->ansiState != ansiNormal || outputState.tabColumn != 0)
    return false;
  const int width = window->right - window->left + 1;
  int column = LocalCursorColumn();
  row.clear();
  for (const RowField& field : fields) {
    if (field.coded && !PlainText(field.text)) return false;
    if (field.column > column) {
      row.append(size_t(field.column - column), ' ');
      column = field.column;
    }
    row.append(field.text);
    column += int(field.text.size());
    if (column > width) return false;
  }
  return true;
}

}  // namespace

void PrintRow(std::span<const RowField> fields, int colour) {
  std::string row;
  row.swap(rowRoom);
  if (ComposeRow(fields, row)) PrintLiteral(row, 0, 0, colour);
  else PrintRowFieldByField(fields, colour);
  if (row.capacity() > rowRoom.capacity()) rowRoom.swap(row);
}

namespace {

// Whether any of the eight bytes is below 20h or is 7Fh, all at once: a byte of 80h and up has
// its top bit set and is never taken for one below 20h. A run of 10,000 nodes takes 65.5M
// instructions so and 66.9M with each byte tested alone (callgrind; wall time within noise).
bool HasUnprintable(uint64_t bytes) {
  constexpr uint64_t each = 0x0101010101010101;
  constexpr uint64_t tops = each * 0x80;
  const uint64_t below = (bytes - each * firstPrintable) & ~bytes & tops;
  const uint64_t rubouts = bytes ^ (each * rubout);
  return (below | ((rubouts - each) & ~rubouts & tops)) != 0;
}

}  // namespace

bool PrintableAsIs(std::string_view text) {
  size_t at = 0;
  for (; at + sizeof(uint64_t) <= text.size(); at += sizeof(uint64_t)) {
    uint64_t bytes;
    std::memcpy(&bytes, text.data() + at, sizeof bytes);
    if (HasUnprintable(bytes)) return false;
  }
  return std::none_of(text.begin() + ptrdiff_t(at), text.end(), Unprintable);
}

std::string LiteralText(std::string_view text) {
  std::string shown(text);
  std::replace_if(shown.begin(), shown.end(), Unprintable, ' ');
  return shown;
}

std::string MacroValueText(std::string_view text) {
  std::string shown(text);
  std::replace_if(
      shown.begin(), shown.end(), [](char c) { return c != '\0' && Unprintable(c); }, ' ');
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
  std::string colours =
      ColourSequence(outputState.currentForeground, outputState.currentBackground);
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
  outputState.tabColumn = int(WholeBelow((screenWidth - length) / 2.0));
}

void PositionCursor(int row, int column) {
  constexpr float ansiGraphics = 1;
  if (callerSession.graphicsMode != ansiGraphics) return;
  std::string sequence = "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "f";
  SetLocalCursor(std::min(row, callerWindowRows), std::min(column, screenWidth));
  if (!LocalSession()) SendToCaller(sequence);
}

}  // namespace quillon
