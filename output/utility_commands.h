#pragma once
// Text utilities and the two page prompts behind one command interface: a command word in
// `outputState.utilityCommand`, an argument in `utilityArgument`, the answer in `utilityResult`.
#include <cstdint>
#include <string>

// Carries out the command its leading letters name (upper-cased in place); a command that
// names none leaves `utilityResult` as it was.
void RunUtilityCommand();

// Blanks trimmed, the first letter of each word upper case and the others lower case:
// o'brien gives O'Brien, mary ann gives Mary Ann.
std::string NameCase(const std::string& argument);

// Each byte exclusive-or'ed with the key's byte at the same place (the key repeating) and with
// codeMask; an empty key or argument leaves the argument as it is. Its own inverse.
std::string CodeText(const std::string& argument, const std::string& key);
constexpr uint8_t codeMask = 0xA5;

// The letters a-z changed to A-Z.
std::string UpperCase(std::string text);

std::string ReverseCharacters(const std::string& argument);
// Every byte b becomes 255 - b.
std::string InvertBits(const std::string& argument);
