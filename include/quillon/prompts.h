#pragma once
/// \file
/// Pauses and files for the caller: the More and Press-any-key prompts, a text file shown page
/// by page, and the framework's text utilities behind one command interface.
#include <cstdint>
#include <string>

namespace quillon {

// The two page prompts: a one-line prompt in colour, one key, then the prompt wiped back to
// the column where it began, so that output goes on where the prompt stood and the text
// before it on its row stays.

/// The More prompt: "Y" go on, "N" stop, "C" continuous; any other key counts as "Y". The
/// answer is also left in answerText.
std::string MorePrompt();

/// The Press-any-key prompt: waits for any key.
void PressAnyKeyPrompt();

/// A text file shown to the caller line by line, its codes and macros in effect.
/// With `graphicsVariant` 1 an ANSI caller gets the file's graphics variant (NEWS: NEWSG.) when
/// there is one. With `pause` 1 the More prompt comes every 24 lines; with `pressAtEnd` 1 the
/// Press-any-key prompt follows. A blank, Ctrl-K or Ctrl-X from either side stops the display
/// after the current line.
void DisplayFile(const std::string& name, int graphicsVariant, int pause, int pressAtEnd);

// Text utilities and the two page prompts behind one command interface: a command word in
// `outputState.utilityCommand`, an argument in `utilityArgument`, the answer in `utilityResult`.

/// Carries out the command its leading letters name (upper-cased in place); a command that
/// names none leaves `utilityResult` as it was.
void RunUtilityCommand();

/// Blanks trimmed, the first letter of each word upper case and the others lower case:
/// o'brien gives O'Brien, mary ann gives Mary Ann.
std::string NameCase(const std::string& argument);

/// Each byte exclusive-or'ed with the key's byte at the same place (the key repeating) and
/// with codeMask; an empty key or argument leaves the argument as it is. Its own inverse.
std::string CodeText(const std::string& argument, const std::string& key);
/// What CodeText mixes into every byte besides the key.
constexpr uint8_t codeMask = 0xA5;

/// The letters a-z changed to A-Z.
std::string UpperCase(std::string text);

/// The bytes in reverse order.
std::string ReverseCharacters(const std::string& argument);
/// Every byte b becomes 255 - b.
std::string InvertBits(const std::string& argument);

}  // namespace quillon
