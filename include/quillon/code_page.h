#pragma once
/// \file
/// Code page 437, the PC's character set, against text from outside the PC.
#include <string>
#include <string_view>

namespace quillon {

/// Whole UTF-8 text in code page 437, as a program takes text from the web: a character the code
/// page lacks, or a malformed sequence, becomes "?"; 00h-7Fh stay as they are.
std::string Cp437FromUtf8(std::string_view text);

/// CP437 text as UTF-8 for programs outside the PC, every control byte (00h-1Fh, 7Fh) a blank
/// as on the screens: nothing in it moves a cursor or starts an escape sequence.
std::string Utf8FromCp437(std::string_view text);

}  // namespace quillon
