#pragma once
// The one way a text reaches the caller and the sysop's screen, and the small operations around
// it. Local writes go to the window `outputState.currentWindow` names.
#include <string>
#include <string_view>

// Applies the colour (keepColours leaves it), pads to `tabColumn`, checks the time limit, sends
// and shows the coded text, then rings the bell when `bell` is 1 and ends `newlines` lines.
void PrintText(const std::string& text, int bell, int newlines, int colour);

// PrintText for text that did not come from the sysop's configuration (other users' names and
// doors, drop-file values, what anyone typed): it is shown, never obeyed. No "@" code or macro
// is read, and control bytes go out as blanks (LiteralText), so the row it stands in looks
// the same on both screens.
void PrintLiteral(const std::string& text, int bell, int newlines, int colour);

// The text with every control byte (00h-1Fh, 7Fh) as a blank: it moves no cursor, sounds no
// bell and starts no escape sequence on either screen. Other bytes are CP437 characters.
std::string LiteralText(std::string_view text);

// n line ends on both sides, counted for the page prompts.
void NewLines(int n);

// Into the current local window only; with `newline` CR LF follows the text.
void LocalWrite(const std::string& text, bool newline);

// Foreground 16-31 blinks.
void SetLocalColour(int foreground, int background);
void SetLocalCursor(int row, int column);
// The cursor column of the current local window, 1-based.
int LocalCursorColumn();
// The hardware cursor on the sysop's screen, shown or hidden.
void ShowLocalCursor();
void HideLocalCursor();

// Clears the caller's screen and CallerWindow and redraws the status line.
void ClearScreen();

// BEL to the caller; the sysop hears it too when the page bell is on.
void RingBell();

// Backspace, blank, backspace `times` times on both sides: each rubs out the character left
// of the cursor.
void EraseBack(int times);
// Backspaces over the current line back to column 1, or back to `column`, on both sides.
void EraseLine();
void EraseToColumn(int column);

// Waits until the serial transmit buffer is empty.
void DrainOutput();

// Sets `tabColumn` so that the text, as it will show, is centred in 80 columns.
void CentreNextText(const std::string& text);

// One read of the local keyboard that does not wait: true with the key's text (one character,
// or a zero byte and the scan code for an extended key) when a key was there.
bool KeyPressed(std::string& key);

// Moves the cursor on both sides; only for ANSI callers.
void PositionCursor(int row, int column);
