#pragma once
// The door's command tail: the configuration file's name, then option words in any order.
// Each option is searched anywhere in the rest of the line (also inside a longer word); its
// first occurrence counts and is removed before the next option is searched.
#include <string>
#include <string_view>
#include <vector>

#include "door/door_config.h"

namespace quillon {

struct DoorCommandLine {
  std::string configName;  // up to the first blank, as written
  bool moreWords = false;  // a blank followed the name
  std::string rest;        // after that blank: the option words, a to z made A to Z
};

// Leading blanks removed.
DoorCommandLine SplitCommandTail(std::string_view tail);

// The letters a to z as A to Z, nothing else changed.
std::string UpperCase(std::string_view text);

// The drop-file kind its name implies; PCB14 for PCBOARD.SYS and for a name that implies none.
// DOS names have no case, and Linux BBSes write door.sys or dorinfo1.def in lower case.
BbsType BbsTypeOfDropFile(const std::string& path);

// The drop file the host handed over ("DROPFILE=" and its DOS path), taken out of the line
// before any other option is searched, since its path may hold their words; empty without it.
std::string TakeDropFileOption(std::string& line);

// IRQ=, ADDR=&H, PS2, LOCKED: and the BBS-type words, in that order, into `doorConfig`; what
// they leave of the line stays in `line`. NETWORK is left for the sharing step.
void TakeDoorOptions(std::string& line);

// Removes the first occurrence of `word`; false when there is none.
bool TakeWord(std::string& line, std::string_view word);

// What no option took of the line, word by word, and the sysop's warning about one of them.
// A known option's second occurrence is left over too.
std::vector<std::string> LeftOverWords(const std::string& rest);
std::string LeftOverWordWarning(const std::string& word);

}  // namespace quillon
