#pragma once
// The machine's settings from the command line:
//   quillon [HOST OPTIONS] [--] CONFIG [DOOR OPTIONS...]
// Everything after the host options, joined by single blanks, is the DOS command tail.
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/host/wire/line.h"

struct HostOptions {
  std::string line;             // the wire of the COM port the drop file names; empty: none named
  std::string console;          // "tty", a terminal device path, or "none"; empty = choose
  std::vector<DosDrive> drives;
  bool pace = false;            // keep the programmed line speed
  double clockRate = 1;         // DOS seconds per host second
  TelnetChoice telnet = TelnetChoice::byLine;
  bool utf8 = false;            // the caller's terminal speaks UTF-8
  double listenWaitSeconds = 60;  // listen: waits so long for its caller
  std::string log;              // the run log's file; empty = none
  std::string commandTail;
};

enum class OptionsOutcome { run, exitOk, exitError };

// Parses argv; on help, version or an error it prints what it must (to stdout or stderr) and
// says how the program ends.
OptionsOutcome ParseHostOptions(int argc, char** argv, HostOptions& options);
