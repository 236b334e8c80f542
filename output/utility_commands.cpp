#include "output/utility_commands.h"

#include <algorithm>
#include <string_view>

#include "door/file_exists.h"
#include "dropfiles/number_text.h"
#include "output/colour_codes.h"
#include "output/output_state.h"
#include "output/page_prompts.h"
#include "platform/dos/dos.h"

namespace quillon {

namespace {

// The case helpers know only the ASCII letters; bytes of 80h and up, accented letters among them,
// pass unchanged.
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
char ToUpper(char c) { return IsLower(c) ? char(c - 'a' + 'A') : c; }
char ToLower(char c) { return IsUpper(c) ? char(c - 'A' + 'a') : c; }

std::string LowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), ToLower);
  return text;
}

std::string TrimLeft(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  // A text of blanks alone finds no position, and substr would throw if given npos.
  return first == std::string::npos ? std::string() : text.substr(first);
}

std::string TrimRight(const std::string& text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

// The characters after which NameCase starts a new word.
bool StartsWord(char c) { return c == '.' || c == '\'' || c == ' '; }

// DOS numbers the days from 0 for Sunday, so Sunday gives 1 and Saturday 7.
std::string DayOfWeekText() {
  constexpr int sunday = 1;
  return NumberText(float(DayOfWeek() + sunday));
}

// The leading letters must be in capitals, because the command is upper-cased before the
// comparison.
struct UtilityCommand {
  std::string_view leadingLetters;
  void (*run)(const std::string& argument, std::string& result);
};

// Tested in this order; their leading letters differ, so at most one matches.
constexpr UtilityCommand utilityCommands[] = {
    {"LTRI", [](const std::string& a, std::string& r) { r = TrimLeft(a); }},
    {"RTRI", [](const std::string& a, std::string& r) { r = TrimRight(a); }},
    {"UPPE", [](const std::string& a, std::string& r) { r = UpperCase(a); }},
    {"LOWE", [](const std::string& a, std::string& r) { r = LowerCase(a); }},
    {"DAYO", [](const std::string&, std::string& r) { r = DayOfWeekText(); }},
    {"MORE", [](const std::string&, std::string& r) { r = MorePrompt(); }},
    {"PRES", [](const std::string&, std::string&) { PressAnyKeyPrompt(); }},
    {"EXIS", [](const std::string& a, std::string& r) { r = FileExists(a) ? "Y" : "N"; }},
    {"NAME", [](const std::string& a, std::string& r) { r = NameCase(a); }},
    // The key is the time check's skip text, usually empty, so CODE normally gives its
    // argument back; a door that uses it sets a key of its own.
    {"CODE",
     [](const std::string& a, std::string& r) { r = CodeText(a, outputState.timeCheckSkip); }},
    {"REVERSECHAR", [](const std::string& a, std::string& r) { r = ReverseCharacters(a); }},
    {"REVERSEBIT", [](const std::string& a, std::string& r) { r = InvertBits(a); }},
};

}  // namespace

std::string UpperCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), ToUpper);
  return text;
}

void RunUtilityCommand() {
  outputState.utilityCommand = UpperCase(outputState.utilityCommand);
  for (const UtilityCommand& command : utilityCommands) {
    // A longer word still matches: "uppercase" becomes "UPPERCASE" and runs UPPE, while "UPP" is
    // too short for any entry.
    if (std::string_view(outputState.utilityCommand).starts_with(command.leadingLetters)) {
      command.run(outputState.utilityArgument, outputState.utilityResult);
      return;
    }
  }
}

// For example, "JOHN O'BRIEN" becomes "John O'Brien": the blank and the apostrophe each make the
// next letter a capital, and the others become small.
std::string NameCase(const std::string& argument) {
  std::string name = Trim(argument);
  // Blanks alone trim to nothing, and the next line needs a first character.
  if (name.empty()) return name;
  name[0] = ToUpper(name[0]);
  for (size_t k = 1; k < name.size(); ++k) {
    if (!StartsWord(name[k])) {
      name[k] = ToLower(name[k]);
    } else if (k + 1 < name.size()) {
      // The letter after a word's start is not looked at again.
      ++k;
      name[k] = ToUpper(name[k]);
    }
  }
  return name;
}

// The key repeats along the text: with a three-byte key, bytes 0 and 3 both use key[0]. As XOR
// undoes itself, a second run with the same key restores the argument.
std::string CodeText(const std::string& argument, const std::string& key) {
  if (argument.empty() || key.empty()) return argument;
  std::string coded = argument;
  for (size_t i = 0; i < coded.size(); ++i) {
    coded[i] = char(uint8_t(coded[i]) ^ uint8_t(key[i % key.size()]) ^ codeMask);
  }
  return coded;
}

std::string ReverseCharacters(const std::string& argument) {
  return std::string(argument.rbegin(), argument.rend());
}

// Subtracting from 255 flips all eight bits: "A" (41h) becomes BEh, and a second run brings it
// back.
std::string InvertBits(const std::string& argument) {
  std::string inverted = argument;
  for (char& c : inverted) c = char(255 - uint8_t(c));
  return inverted;
}

}  // namespace quillon
