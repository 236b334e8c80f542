/*
 * Reads an INI file into sections in file order and looks up values in them. ReadIniFile keeps
 * repeated sections and keys as separate entries, so which one counts is settled by the lookup.
 */
#include "app/ini_file.h"

#include "quillon/text_file.h"

namespace quillon {

namespace {

// Changes only a to z, so other bytes must match exactly, whatever the locale.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

std::string Trimmed(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

}  // namespace

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

std::vector<IniSection> ReadIniFile(const std::string& path) {
  std::vector<IniSection> sections;
  TextFile file;
  if (OpenText(file, path, TextMode::input, shareDenyNone) != dosOk) return sections;
  std::string line;
  while (ReadTextLine(file, line)) {
    line = Trimmed(line);
    if (line.empty() || line[0] == ';') continue;
    // Text after the "]" is dropped. A line that lacks the bracket is tried as a key instead.
    const size_t close = line.find(']');
    if (line[0] == '[' && close != std::string::npos) {
      sections.push_back({Trimmed(line.substr(1, close - 1)), {}});
      continue;
    }
    // The first "=" splits the line, so "a = b=c" gives the key "a" and the value "b=c".
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    if (sections.empty()) sections.push_back({});
    sections.back().keys.emplace_back(Trimmed(line.substr(0, equals)),
                                      Trimmed(line.substr(equals + 1)));
  }
  CloseText(file);
  return sections;
}

// The first of several equal keys wins, and a key with an empty value looks the same as a missing
// one.
std::string IniValue(const IniSection& section, const std::string& key) {
  for (const auto& [name, value] : section.keys) {
    if (SameIgnoringCase(name, key)) return value;
  }
  return {};
}

}  // namespace quillon
