#pragma once
/// @file
/// Printing to the caller and the sysop's screen at once, with the colours as names. Print
/// is for the door's own texts, whose "@" codes and macros are carried out ("@X0E",
/// "@USER@", "@CLS@", "@MORE@"); PrintLiteral is for text from anywhere else (what a caller
/// typed, lines read from a file, names from a drop file), which is shown, never obeyed.
#include <string_view>

namespace quillon {

/// The PC's sixteen colours, and one that leaves the colours as they are.
enum class Colour {
  black = 0,          ///< PC colour 0
  blue = 1,           ///< PC colour 1
  green = 2,          ///< PC colour 2
  cyan = 3,           ///< PC colour 3
  red = 4,            ///< PC colour 4
  magenta = 5,        ///< PC colour 5
  brown = 6,          ///< PC colour 6
  white = 7,          ///< PC colour 7, light grey
  darkGrey = 8,       ///< PC colour 8
  lightBlue = 9,      ///< PC colour 9
  lightGreen = 10,    ///< PC colour 10
  lightCyan = 11,     ///< PC colour 11
  lightRed = 12,      ///< PC colour 12
  lightMagenta = 13,  ///< PC colour 13
  yellow = 14,        ///< PC colour 14
  brightWhite = 15,   ///< PC colour 15
  keep = -5,          ///< the colours in force stay
};

/// How a text is printed: its colour, whether the bell rings after it and how many lines end
/// after it. Print("Hello", {.colour = Colour::yellow, .newLines = 1}).
struct PrintOptions {
  /// The text's foreground colour, on the current background.
  Colour colour = Colour::keep;
  /// The foreground blinks.
  bool blink = false;
  /// Lines ended after the text (counted for the More prompt).
  int newLines = 0;
  /// The caller's bell rings after the text (and the sysop's, when the page bell is on).
  bool bell = false;
};

/// Prints a text of the door's own, its codes and macros carried out; the time limit is
/// checked first.
void Print(std::string_view text, const PrintOptions& options = {});

/// Prints text that did not come from the door's author as it stands: no code or macro is
/// read, and control bytes show as blanks, so it cannot colour, clear, move or stop either
/// screen.
void PrintLiteral(std::string_view text, const PrintOptions& options = {});

}  // namespace quillon
