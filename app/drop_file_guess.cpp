/*
 * Guesses a drop file's layout from its bytes alone. Bytes with control characters can only match
 * the PCBOARD.SYS switches; text is split into lines, whose count and first few values are tested
 * against one layout after another. The first match wins, so the order of the tests matters, and
 * no match returns a guess with found false.
 */
#include "app/drop_file_guess.h"

#include <vector>

namespace quillon {

namespace {

std::vector<std::string> TextLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A last line without a line feed still counts, while a final line feed adds no empty line:
  // "a\r\nb" and "a\r\nb\r\n" both give two lines.
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Blanks around the number are allowed; an empty field or a sign is not, so "-1" fails.
bool Digits(const std::string& text) {
  const std::string trimmed = Trimmed(text);
  if (trimmed.empty()) return false;
  for (char c : trimmed) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// "COM1:", "COM0" and the like.
bool ComPortLine(const std::string& line, bool colon) {
  const std::string text = Trimmed(line);
  if (text.size() < 4 || text.compare(0, 3, "COM") != 0) return false;
  std::string number = text.substr(3);
  if (colon && !number.empty() && number.back() == ':') number.pop_back();
  return Digits(number);
}

bool TextOnly(const std::string& bytes) {
  for (const char byte : bytes) {
    // Without the cast, a signed char would make bytes above 127 negative and accented letters
    // would look like control characters. 0x1A is the DOS end-of-file mark, which may close a text
    // file.
    const auto c = static_cast<unsigned char>(byte);
    if (c < ' ' && c != '\r' && c != '\n' && c != '\t' && c != 0x1A) return false;
  }
  return true;
}

// A PCBOARD.SYS starts with two-character switches, each "-1" or " 0".
bool PcboardSwitches(const std::string& bytes) {
  if (bytes.size() < 8) return false;
  for (size_t at = 0; at < 4; at += 2) {
    const std::string field = bytes.substr(at, 2);
    if (field != "-1" && field != " 0") return false;
  }
  return true;
}

DropFileGuess Guess(BbsType type, const std::string& name, const std::string& fix) {
  return {true, type, name, fix};
}

}  // namespace

DropFileGuess GuessDropFileLayout(const std::string& bytes) {
  if (!TextOnly(bytes)) {
    if (PcboardSwitches(bytes)) {
      return Guess(BbsType::PCB14, "PCBOARD.SYS",
                   "name it so (with PCB121 or PCB122 for PCBoard 12's)");
    }
    return {};
  }
  const std::vector<std::string> lines = TextLines(bytes);
  // Counts lines from 1; a line past the end reads as empty, which fails both Digits and
  // ComPortLine.
  auto line = [&](size_t number) {
    return number <= lines.size() ? lines[number - 1] : std::string();
  };
  if (lines.size() >= 20 && ComPortLine(line(1), true)) {
    return Guess(BbsType::DOORSYS, "DOOR.SYS", "name it so or add the option word DOORSYS");
  }
  // The limit of 20 lines keeps this test and the next apart from the longer layouts.
  if (lines.size() >= 9 && lines.size() < 20 && Digits(line(1)) && Trimmed(line(1)).size() == 1 &&
      Digits(line(2)) && Digits(line(3))) {
    return Guess(BbsType::DOOR32, "DOOR32.SYS", "name it so or add the option word DOOR32");
  }
  // Here the port has no colon: "COM1" matches and "COM1:" does not.
  if (lines.size() >= 11 && lines.size() < 20 && ComPortLine(line(4), false)) {
    return Guess(BbsType::RBBS, "DORINFO<n>.DEF", "name it so or add the option word RBBS");
  }
  if (lines.size() >= 28 && Digits(line(2)) && Trimmed(line(2)).size() == 1) {
    return Guess(BbsType::WILDCAT, "CALLINFO.BBS", "name it so or add the option word WILDCAT");
  }
  return {};
}

bool SameDropFileFamily(BbsType a, BbsType b) {
  auto family = [](BbsType type) {
    return type == BbsType::PCB121 || type == BbsType::PCB122 ? BbsType::PCB14 : type;
  };
  return family(a) == family(b);
}

}  // namespace quillon
