#pragma once
/// \file
/// Printing to the caller and the sysop's screen at once. Every text goes through PrintText:
/// its colour is applied on both sides, the time limit is checked, the `@` codes of the text
/// (colours such as `@X0E`, macros such as `@USER@`, `@MORE@`) are carried out, and the
/// requested line ends follow, counted for the page prompts. The codes are the sysop's
/// language: text from anywhere else (what a caller typed, names read from files) must never
/// be printed with PrintText, or a caller could colour, clear or stop the screens with it.
/// Local writes go to the window `outputState.currentWindow` names.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillon {

// The PC colour numbers the framework's own messages use (0-7 dark, 8-15 bright).
constexpr int black = 0;        ///< PC colour 0.
constexpr int white = 7;        ///< PC colour 7, the light grey DOS writes in.
constexpr int lightGreen = 10;  ///< PC colour 10.
constexpr int lightCyan = 11;   ///< PC colour 11.
constexpr int lightRed = 12;    ///< PC colour 12, the colour of failures.
constexpr int yellow = 14;      ///< PC colour 14.

/// A colour the caller's terminal may have, for all the door knows.
constexpr int unknownColour = -1;

/// The output pipeline's program-wide record: the colours in force on both sides, the window
/// that local writes go to, the line count of the page prompts and the one-shot requests of
/// the next print.
struct OutputState {
  int currentForeground = 7;  ///< Colour number 0-15 last applied by a print.
  int currentBackground = 0;  ///< Background 0-7 last applied by a print.
  int16_t currentWindow = 1;  ///< Where local writes go: CallerWindow or StatusWindow.
  int lineCount = 0;          ///< Lines ended since the last page prompt or clear screen.
  /// 1 More prompt, 2 Press-any-key prompt at a full page; other: restart the count.
  int pagingMode = 0;
  int tabColumn = 0;             ///< 1-based start column of the next PrintText; 0 = none.
  std::string timeCheckSkip;     ///< "N": the next PrintText skips the time check once.
  int suppressInputNewline = 0;  ///< 1: the next InputAnswer ends no line after the answer.
  int clearStyle = 0;            ///< How a screen is cleared: 0 form feed, 1 ANSI home and erase.
  std::string utilityCommand;    ///< RunUtilityCommand's command word.
  std::string utilityArgument;   ///< RunUtilityCommand's argument.
  std::string utilityResult;     ///< RunUtilityCommand's answer.
  /// The caller's terminal may hold blink or reverse from an earlier sequence, which a bright
  /// colour sequence (ESC [ 1 ; ...) does not clear.
  bool callerBlinkOrReverse = false;
  /// The foreground the caller's terminal has, as far as the door knows: a colour it already
  /// has is not sent again. unknownColour after anything else that may have changed it.
  int callerForeground = unknownColour;
  int callerBackground = unknownColour;  ///< The same for the background.
};

/// The run's one output record.
extern OutputState outputState;

/// The colour value that leaves the colours as they are.
constexpr int keepColours = -5;
/// Foregrounds 16-31 are 0-15 blinking.
constexpr int blinkingColours = 16;

/// Applies the colour (keepColours leaves it), pads to `tabColumn`, checks the time limit,
/// sends and shows the coded text, then rings the bell when `bell` is 1 and ends `newlines`
/// lines.
void PrintText(std::string_view text, int bell, int newlines, int colour);

/// PrintText for text that did not come from the sysop's configuration (other users' names and
/// doors, drop-file values, what anyone typed): it is shown, never obeyed. No `@` code or macro
/// is read, and control bytes go out as blanks (LiteralText), so the row it stands in looks
/// the same on both screens.
void PrintLiteral(std::string_view text, int bell, int newlines, int colour);

/// One field of a table row: its text from `column` (1-based; 0 goes on where the row stands),
/// printed as PrintLiteral prints it, or as PrintText when `coded`.
struct RowField {
  int column = 0;         ///< Where the field starts, 1-based; 0 goes on where the row stands.
  std::string_view text;  ///< The field's text.
  bool coded = false;     ///< The text is the sysop's, its codes carried out.
};

/// The fields in turn in `colour`, each padded to its column, as printing them one by one would
/// show them on both screens; no line end follows. A row that shows the same as one text (no
/// code or control byte in a coded field, no line break) is one print: one status line and
/// time check, one write to each side.
void PrintRow(std::span<const RowField> fields, int colour);

/// The text with every control byte (00h-1Fh, 7Fh) as a blank: it moves no cursor, sounds no
/// bell and starts no escape sequence on either screen. Other bytes are CP437 characters.
std::string LiteralText(std::string_view text);

/// n line ends on both sides, counted for the page prompts.
void NewLines(int n);

/// Into the current local window only; with `newline` CR LF follows the text.
void LocalWrite(std::string_view text, bool newline);

/// The colour of the current local window's next writes; foreground 16-31 blinks.
void SetLocalColour(int foreground, int background);
/// Moves the current local window's cursor, 1-based.
void SetLocalCursor(int row, int column);
/// The cursor column of the current local window, 1-based.
int LocalCursorColumn();
/// Shows the hardware cursor on the sysop's screen.
void ShowLocalCursor();
/// Hides the hardware cursor on the sysop's screen.
void HideLocalCursor();

/// Clears the caller's screen and CallerWindow and redraws the status line.
void ClearScreen();

/// BEL to the caller; the sysop hears it too when the page bell is on.
void RingBell();

/// Backspace, blank, backspace `times` times on both sides: each rubs out the character left
/// of the cursor.
void EraseBack(int times);
/// Backspaces over the current line back to column 1 on both sides.
void EraseLine();
/// Backspaces over the current line back to `column` on both sides.
void EraseToColumn(int column);

/// Waits until the serial transmit buffer is empty.
void DrainOutput();

/// Sets `tabColumn` so that the text, as it will show, is centred in 80 columns.
void CentreNextText(const std::string& text);

/// One read of the local keyboard that does not wait: true with the key's text (one character,
/// or a zero byte and the scan code for an extended key) when a key was there.
bool KeyPressed(std::string& key);

/// Moves the cursor on both sides; only for ANSI callers.
void PositionCursor(int row, int column);

// The "@" code language of printed texts and the ANSI colour sequences it turns into.

/// Sends and shows a coded text: plain characters to both sides, colour codes changing the
/// colours on both sides. Redraws the status line first and checks the carrier after.
void EmitCodedText(std::string_view text);

/// What a coded text shows, codes removed.
std::string VisibleText(const std::string& text);

/// What a coded text shows with nobody to show it to, for programs outside the door: its
/// codes taken out and its macros too, none of them carried out.
std::string UncodedText(const std::string& text);

/// A coded text as words for the sysop: each code in brackets, colours named ("[yellow on
/// black]"), macros by name. `unclosed` tells of an `@` that no `@` closes.
std::string DescribeCodedText(const std::string& text, bool& unclosed);

/// Sets the local colour, makes it current and yields the caller's sequence for it (empty for
/// a caller without graphics). keepColours yields nothing and changes nothing.
std::string ColourSequence(int foreground, int background);

/// The ANSI sequence for a PC colour: ESC [ bright ; foreground ; background m.
std::string AnsiColourSequence(int foreground, int background);

/// PC colour 0-7 to its ANSI colour code 30-37; any other value unchanged.
int PcToAnsiColour(int colour);

/// The text with leading and trailing blanks removed.
std::string Trim(const std::string& text);

// The macros of printed texts: "@USER@", "@TIMELEFT@", "@CLS@" and the rest.

/// What the token (from its opening `@` to its closing `@`) shows; empty for a token that is
/// no macro, and for the action macros, which act here. The result is shown as it stands:
/// codes in it (a caller's name, say) are never interpreted.
std::string ExpandMacro(std::string_view token);

/// Whether the token is a macro's name.
bool IsMacro(std::string_view token);

}  // namespace quillon
