/*
 * Interprets a window's output one byte at a time, carrying out ANSI sequences and writing the
 * rest as plain characters. The state, the parameters and the saved cursor are kept in the
 * window's record, so a sequence may be split over calls and the two windows don't disturb each
 * other. WriteAnsiCharacter follows ESC and '[', ContinueSequence gathers the parameters, and
 * FinishSequence carries out the command named by the final byte.
 */
#include "screen/ansi_interpreter.h"

#include <algorithm>

#include "screen/control_bytes.h"
#include "screen/window_cells.h"

namespace quillon {

namespace {

constexpr uint8_t controlSequenceIntroducer = '[';
constexpr uint8_t parameterSeparator = ';';
constexpr uint8_t ignoredPrivateMarker = '=';
constexpr uint16_t autoWrapMode = 7;

// Erase parameters of ESC [ J.
constexpr uint16_t eraseToEnd = 0;
constexpr uint16_t eraseFromStart = 1;
constexpr uint16_t eraseAll = 2;

// Parameters of ESC [ m.
constexpr uint16_t sgrReset = 0;
constexpr uint16_t sgrBright = 1;
constexpr uint16_t sgrNormalIntensity = 2;
constexpr uint16_t sgrUnderline = 4;  // shown as a blue foreground, as on a colour adapter
constexpr uint16_t sgrBlink = 5;
constexpr uint16_t sgrReverse = 7;
constexpr uint16_t sgrConcealed = 8;
constexpr uint16_t sgrForegroundFirst = 30;
constexpr uint16_t sgrForegroundLast = 37;
constexpr uint16_t sgrBackgroundFirst = 40;
constexpr uint16_t sgrBackgroundLast = 47;

constexpr uint8_t resetAttribute = 0x07;
constexpr uint8_t concealedAttribute = 0x00;
constexpr uint8_t underlineColour = 1;
constexpr int backgroundShift = 4;

// ANSI colour index to PC colour number.
constexpr uint8_t pcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The current (last) parameter.
uint16_t CurrentParam(const TextWindow& window) { return window.ansiParams[window.ansiParamIndex]; }

// The current parameter as a count: 0 means 1.
int Count(const TextWindow& window) { return std::max<int>(CurrentParam(window), 1); }

// ESC [ n A
void CursorUp(TextWindow& window) {
  // A cursor above the window, where ESC [ u can put it, stays there: the clamp alone would pull
  // row 2 down to a top of 5.
  if (window.cursorRow > window.top)
    window.cursorRow = uint8_t(std::max<int>(window.cursorRow - Count(window), window.top));
}

// ESC [ n B
void CursorDown(TextWindow& window) {
  // With the cursor on row 20 and bottom at 23, a count of 5 stops at 23; the window never scrolls
  // here.
  if (window.cursorRow < window.bottom)
    window.cursorRow = uint8_t(std::min<int>(window.cursorRow + Count(window), window.bottom));
}

// ESC [ n C
void CursorForward(TextWindow& window) {
  if (window.cursorColumn < window.right)
    window.cursorColumn = uint8_t(std::min<int>(window.cursorColumn + Count(window), window.right));
}

// ESC [ n D
void CursorBackward(TextWindow& window) {
  if (window.cursorColumn > window.left)
    window.cursorColumn = uint8_t(std::max<int>(window.cursorColumn - Count(window), window.left));
}

// ESC [ row ; column H and ESC [ row ; column f
void CursorPosition(TextWindow& window) {
  // Positions in the sequence count from 1, and a missing or zero parameter means 1, so ESC [ H
  // alone goes to 0, 0.
  int row = std::max<int>(window.ansiParams[0], 1) - 1;
  int column = std::max<int>(window.ansiParams[1], 1) - 1;
  PlaceCursorInWindow(window, row, column);
}

// ESC [ s
void SaveCursorPosition(TextWindow& window) {
  // Row 4, column 10 is kept as 0x040A.
  window.savedCursor = uint16_t(window.cursorRow << 8 | window.cursorColumn);
}

// ESC [ u: not clamped; with nothing saved this is the screen's top-left corner.
void RestoreCursorPosition(TextWindow& window) {
  window.cursorRow = uint8_t(window.savedCursor >> 8);
  window.cursorColumn = uint8_t(window.savedCursor);
}

// ESC [ n J
void EraseInDisplay(TextWindow& window) {
  switch (CurrentParam(window)) {
    case eraseToEnd:
      BlankCells(window, window.cursorRow, window.cursorColumn, window.right);
      // The cursor's own row is blanked only from the cursor on; the rows below it go whole.
      for (int row = window.cursorRow + 1; row <= window.bottom; ++row)
        BlankCells(window, row, window.left, window.right);
      break;
    case eraseFromStart:
      for (int row = window.top; row < window.cursorRow; ++row)
        BlankCells(window, row, window.left, window.right);
      BlankCells(window, window.cursorRow, window.left, window.cursorColumn);
      break;
    case eraseAll: BlankWindow(window); break;
    default: break;
  }
}

// ESC [ K
void EraseInLine(TextWindow& window) {
  BlankCells(window, window.cursorRow, window.cursorColumn, window.right);
}

// ESC [ n h
void SetMode(TextWindow& window) {
  if (CurrentParam(window) == autoWrapMode) window.wordWrap = 1;
}

// ESC [ n l
void ResetMode(TextWindow& window) { window.wordWrap = 0; }

// Gives the attribute after one parameter; unknown parameters leave it as it was. The result feeds
// the next parameter, so their order matters: from 0x07, 1 gives 0x0F and then 33 gives 0x0E.
uint8_t ApplyGraphicRendition(uint8_t attribute, uint16_t param) {
  switch (param) {
    case sgrReset: return resetAttribute;
    case sgrBright: return attribute | attributeBright;
    case sgrNormalIntensity: return attribute & ~attributeBright;
    case sgrUnderline: return (attribute & ~attributeForeground) | underlineColour;
    case sgrBlink: return attribute | attributeBlink;
    // Only the two colours change places; bright and blink stay where they are. 0x1E, foreground 6
    // bright on background 1, becomes 0x69.
    case sgrReverse: {
      const int foreground = attribute & attributeForeground;
      const int background = (attribute & attributeBackground) >> backgroundShift;
      return uint8_t((attribute & (attributeBright | attributeBlink)) |
                     foreground << backgroundShift | background);
    }
    // Black on black, with bright and blink dropped as well.
    case sgrConcealed: return concealedAttribute;
    default: break;
  }
  // Only the three colour bits are replaced, so a bright text stays bright. 33 is index 3, which
  // the table turns into 6.
  if (param >= sgrForegroundFirst && param <= sgrForegroundLast)
    return (attribute & ~attributeForeground) | pcColour[param - sgrForegroundFirst];
  if (param >= sgrBackgroundFirst && param <= sgrBackgroundLast)
    return uint8_t((attribute & ~attributeBackground) | pcColour[param - sgrBackgroundFirst]
                                                            << backgroundShift);
  return attribute;
}

// ESC [ n ; ... m
void SelectGraphicRendition(TextWindow& window) {
  // The index names the last parameter, hence <=. ESC [ m with no digits still has one parameter,
  // 0, and so resets the attribute.
  for (int i = 0; i <= window.ansiParamIndex; ++i)
    window.attribute = ApplyGraphicRendition(window.attribute, window.ansiParams[i]);
}

// Acts on the byte that ends a sequence. An unknown final byte is shown as a character.
bool FinishSequence(TextWindow& window, uint8_t finalByte) {
  switch (finalByte) {
    case 'A': CursorUp(window); break;
    case 'B': CursorDown(window); break;
    case 'C': CursorForward(window); break;
    case 'D': CursorBackward(window); break;
    case 'H':
    case 'f': CursorPosition(window); break;
    case 's': SaveCursorPosition(window); break;
    case 'u': RestoreCursorPosition(window); break;
    case 'J': EraseInDisplay(window); break;
    case 'K': EraseInLine(window); break;
    case 'h': SetMode(window); break;
    case 'l': ResetMode(window); break;
    case 'm': SelectGraphicRendition(window); break;
    // False tells the caller that a character was written after all.
    default: WritePlainCharacter(window, finalByte); return false;
  }
  return true;
}

bool ContinueSequence(TextWindow& window, uint8_t byte) {
  // Skipped wherever it stands, so ESC [ = 7 h acts as ESC [ 7 h.
  if (byte == ignoredPrivateMarker) return true;
  if (byte == parameterSeparator) {
    // The index stops at the last slot, which keeps writes inside the array.
    if (window.ansiParamIndex < ansiParamCount - 1) ++window.ansiParamIndex;
    return true;
  }
  if (byte >= '0' && byte <= '9') {
    uint16_t& param = window.ansiParams[window.ansiParamIndex];
    // Builds the number digit by digit: '2' gives 2, then '5' gives 2 * 10 + 5 = 25.
    param = uint16_t(param * 10 + (byte - '0'));
    return true;
  }
  // Any other byte ends the sequence, known or not, so the bytes after it are read as text again.
  window.ansiState = ansiNormal;
  return FinishSequence(window, byte);
}

}  // namespace

bool WriteAnsiCharacter(TextWindow& window, uint8_t byte) {
  switch (window.ansiState) {
    case ansiNormal:
      if (byte != escape) break;
      window.ansiState = ansiAfterEscape;
      window.ansiParamIndex = 0;
      // Old values must go: digits are added to what a slot holds, and a parameter left out has to
      // read as 0.
      std::fill(std::begin(window.ansiParams), std::end(window.ansiParams), 0);
      return true;
    case ansiAfterEscape:
      // Back to normal before the test, so a byte other than '[' is written below and ends the
      // matter: ESC A shows just A.
      window.ansiState = ansiNormal;
      if (byte != controlSequenceIntroducer) break;  // the ESC is dropped
      window.ansiState = ansiInSequence;
      return true;
    case ansiInSequence: return ContinueSequence(window, byte);
    default: break;
  }
  WritePlainCharacter(window, byte);
  return false;
}

}  // namespace quillon
