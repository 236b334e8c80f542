#pragma once
// The terminfo calls the console makes, from ncurses' libtinfo loaded when a console is first
// opened: a run that draws none, as most runs of a door on a BBS's nodes, neither loads the
// library nor resolves its symbols at start.
#include <string>

struct term;  // ncurses' TERMINAL

namespace quillon {

struct TerminfoCalls {
  int (*setupTerm)(const char* type, int fd, int* error) = nullptr;
  char* (*getString)(const char* name) = nullptr;
  int (*getNumber)(const char* name) = nullptr;
  int (*getFlag)(const char* name) = nullptr;
  char* (*expand)(const char* format, ...) = nullptr;
  ::term* (*setCurrent)(::term* terminal) = nullptr;
  int (*freeTerminal)(::term* terminal) = nullptr;
};

// The calls, or null with the reason in `failure`.
const TerminfoCalls* Terminfo(std::string& failure);

// Frees the entry the last setupTerm made current.
void FreeCurrentTerminal(const TerminfoCalls& calls);

}  // namespace quillon
