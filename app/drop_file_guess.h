#pragma once
// Which drop-file layout a file's bytes look like, told apart from the layout its name (and
// the option words) chose: a DOOR.SYS saved as PCBOARD.SYS fails in ways that name neither.
#include <string>

#include "quillon/door.h"

namespace quillon {

struct DropFileGuess {
  bool found = false;
  BbsType type = BbsType::PCB14;
  std::string name;  // "DOOR.SYS"
  std::string fix;   // how to have it read so: "name it so or add the option word DOORSYS"
};

// From the file's first bytes; not found when they look like no layout, or like several.
DropFileGuess GuessDropFileLayout(const std::string& bytes);

// The same layout family: the three PCBOARD.SYS kinds count as one.
bool SameDropFileFamily(BbsType a, BbsType b);

}  // namespace quillon
