/*
 * Cuts the door's command tail into a configuration name and option words, and moves the options
 * into doorConfig, removing each from the line as it is found. SplitCommandTail comes first, since
 * the searches are case-sensitive and rely on the upper case it gives the rest; TakeDropFileOption
 * then has to run before TakeDoorOptions. Whatever survives both is split by LeftOverWords, and
 * LeftOverWordWarning words the message about each piece.
 */
#include "door/command_line.h"

#include "dropfiles/number_value.h"
#include "remote/serial/serial_driver.h"

namespace quillon {

namespace {

// The option's first occurrence up to the next blank (or the line end); the word and the blank
// after it are removed. Empty when the option is absent.
std::string TakeOptionWord(std::string& line, std::string_view option) {
  const size_t start = line.find(option);
  if (start == std::string::npos) return {};
  const size_t blank = line.find(' ', start);
  const size_t end = blank == std::string::npos ? line.size() : blank;
  std::string word = line.substr(start, end - start);
  // With IRQ=5 LOCKED:38400 and the option IRQ=, six characters go and LOCKED:38400 is left; a
  // last word has no blank after it, so just the word is erased.
  line.erase(start, blank == std::string::npos ? end - start : end - start + 1);
  return word;
}

constexpr std::string_view lockedOption = "LOCKED:";
constexpr std::string_view dropFileOption = "DROPFILE=";

struct BbsTypeWord {
  std::string_view word;
  BbsType type;
};

// In the order they are searched: of several, the last found wins.
constexpr BbsTypeWord bbsTypeWords[] = {
    {"LOCAL", BbsType::LOCAL},     {"PCB121", BbsType::PCB121}, {"PCB122", BbsType::PCB122},
    {"DOORSYS", BbsType::DOORSYS}, {"RBBS", BbsType::RBBS},     {"WILDCAT", BbsType::WILDCAT},
    {"DOOR32", BbsType::DOOR32},
};

}  // namespace

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return upper;
}

DoorCommandLine SplitCommandTail(std::string_view tail) {
  const size_t first = tail.find_first_not_of(' ');
  // An empty or all-blank tail gives npos, on which substr would throw, so tail.size() is used to
  // get an empty line.
  const std::string_view line = tail.substr(first == std::string_view::npos ? tail.size() : first);
  DoorCommandLine parts;
  const size_t blank = line.find(' ');
  // DOS names have no case, so the name keeps the sysop's: it is what messages show.
  parts.configName = line.substr(0, blank);
  if (blank != std::string::npos) {
    parts.moreWords = true;
    parts.rest = UpperCase(line.substr(blank + 1));
  }
  return parts;
}

BbsType BbsTypeOfDropFile(const std::string& path) {
  const std::string name = UpperCase(path);
  BbsType type = BbsType::PCB14;
  if (name.ends_with("PCBOARD.SYS")) type = BbsType::PCB14;
  if (name.ends_with("DOOR.SYS")) type = BbsType::DOORSYS;
  if (name.ends_with("CALLINFO.BBS")) type = BbsType::WILDCAT;
  // DORINFO is looked for anywhere in the path because a digit follows it, as in DORINFO1.DEF.
  // Later tests override earlier ones, so a directory of that name also wins over DOOR.SYS, but
  // not over DOOR32.SYS.
  if (name.find("DORINFO") != std::string::npos) type = BbsType::RBBS;
  if (name.ends_with("DOOR32.SYS")) type = BbsType::DOOR32;
  return type;
}

bool TakeWord(std::string& line, std::string_view word) {
  const size_t start = line.find(word);
  if (start == std::string::npos) return false;
  // Only the word's own characters go: XPS2Y becomes XY, and blanks around the word stay, which
  // LeftOverWords skips.
  line.erase(start, word.size());
  return true;
}

std::string TakeDropFileOption(std::string& line) {
  const std::string word = TakeOptionWord(line, dropFileOption);
  return word.empty() ? word : word.substr(dropFileOption.size());
}

std::vector<std::string> LeftOverWords(const std::string& rest) {
  std::vector<std::string> words;
  size_t start = rest.find_first_not_of(' ');
  while (start != std::string::npos) {
    const size_t end = rest.find(' ', start);
    words.push_back(rest.substr(start, end == std::string::npos ? end : end - start));
    start = end == std::string::npos ? end : rest.find_first_not_of(' ', end);
  }
  return words;
}

std::string LeftOverWordWarning(const std::string& word) {
  for (std::string_view known : {"IRQ=", "ADDR=&H", "PS2", "LOCKED:", "NETWORK", "PAUSE"}) {
    if (word.starts_with(known)) return "Option word ( " + word + " ) is given twice: ignored";
  }
  for (const BbsTypeWord& entry : bbsTypeWords) {
    if (word == entry.word) return "Option word ( " + word + " ) is given twice: ignored";
  }
  return "Option word ( " + word + " ) is unknown, so it is ignored";
}

void TakeDoorOptions(std::string& line) {
  doorConfig.irqOption = TakeOptionWord(line, "IRQ=");
  doorConfig.addressOption = TakeOptionWord(line, "ADDR=&H");
  if (TakeWord(line, "PS2")) UsePs2Addresses();
  // A word that was found holds at least the option itself, so empty means absent and gives 0;
  // LOCKED:38400 passes 38400 to NumberValue.
  const std::string locked = TakeOptionWord(line, lockedOption);
  doorConfig.lockedBaud =
      locked.empty()
          ? 0
          : RoundToInt32(NumberValue(std::string_view(locked).substr(lockedOption.size())));
  // The loop does not stop at a match: table order decides, so DOOR32 and LOCAL together give
  // DOOR32, whichever was typed first.
  for (const BbsTypeWord& entry : bbsTypeWords) {
    if (TakeWord(line, entry.word)) doorConfig.bbsType = entry.type;
  }
}

}  // namespace quillon
