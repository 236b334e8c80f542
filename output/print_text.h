#pragma once
// The one way a text reaches the caller and the sysop's screen, and the small operations around
// it. Local writes go to the window `outputState.currentWindow` names.
#include <string>
#include <string_view>

// Applies the colour (keepColours leaves it), pads to `tabColumn`, checks the time limit, sends
// and shows the coded text, then rings the bell when `bell` is 1 and ends `newlines` lines.
void PrintText(const std::string& text, int bell, int newlines, int colour);

// n line ends on both sides, counted for the page prompts.
void NewLines(int n);

// Into the current local window only; with `newline` CR LF follows the text.
void LocalWrite(std::string_view text, bool newline);

// Foreground 16-31 blinks.
void SetLocalColour(int foreground, int background);
void SetLocalCursor(int row, int column);
// The cursor column of the current local window, 1-based.
int LocalCursorColumn();
// The hardware cursor on the sysop's screen, shown or hidden.
void ShowLocalCursor();
void HideLocalCursor();
// Whether the hardware cursor is shown, as ShowLocalCursor shows it, on the caller window's
// cursor: then putting it back there changes nothing.
bool LocalCursorOnCallerWindow();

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
