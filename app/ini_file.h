#pragma once
// INI files as Synchronet keeps its settings: "[section]" lines, "key = value" lines below
// them, ";" comments. Names of sections and keys are compared ignoring case.
#include <string>
#include <utility>
#include <vector>

namespace quillon {

struct IniSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> keys;  // in file order, blanks trimmed
};

// The file's sections in file order; none when it cannot be opened. Keys above the first
// section line belong to a section with an empty name.
std::vector<IniSection> ReadIniFile(const std::string& path);

// The key's value; empty when the section has no such key.
std::string IniValue(const IniSection& section, const std::string& key);

bool SameIgnoringCase(const std::string& a, const std::string& b);

}  // namespace quillon
