#pragma once
// The machine a door runs on: a PC with DOS whose far side is Linux. A door's main hands its
// program to RunDoorProgram, which reads the host options, boots the machine (drives, the
// caller's line, the sysop's console, signals), runs the program and ends with its exit code:
//   DOOR [HOST OPTIONS] [--] CONFIG [DOOR OPTIONS...]
// Everything after the host options, joined by single blanks, is the DOS command tail that
// StartDoor reads.
#include <string>
#include <vector>

#include "quillon/files.h"

namespace quillon {

// Telnet framing on the caller's line: as the kind of line implies, or as the sysop said.
enum class TelnetChoice { byLine, on, off };

// The machine's settings from the command line.
struct HostOptions {
  std::string line;     // the wire of the COM port the drop file names; empty: none named
  std::string console;  // "tty", a terminal device path, or "none"; empty = choose
  std::vector<DosDrive> drives;
  bool pace = false;     // keep the programmed line speed
  double clockRate = 1;  // DOS seconds per host second
  long diskDelayMs = 0;  // added to every write to a file
  TelnetChoice telnet = TelnetChoice::byLine;
  bool utf8 = false;              // the caller's terminal speaks UTF-8
  double listenWaitSeconds = 60;  // listen: waits so long for its caller
  std::string log;                // the run log's file; empty = none
  std::string apiKeyFile;         // a file holding the key for a board's web endpoint
  std::string dropFile;           // the drop file as the BBS names it, a host path; empty = none
  bool check = false;             // read what a run reads, write nothing, report
  bool list = false;              // print the board's nodes and end (--list, or --json)
  bool json = false;              // ... as one JSON document
  std::string commandTail;
};

enum class OptionsOutcome { run, exitOk, exitError };

// Parses argv; on help, version or an error it prints what it must (to stdout or stderr) and
// says how the program ends.
OptionsOutcome ParseHostOptions(int argc, char** argv, HostOptions& options);

// A door's program: it starts with StartDoor and ends with ExitDoor; returning ends the
// program with exit code 0.
using DoorProgram = void (*)();

// A door's list for programs outside it (DOOR --list, --json): it prints what it reads to
// standard output, as UTF-8 text or as one JSON document, and ends.
enum class ListForm { text, json };
using ListProgram = void (*)(ListForm form);

// The name the machine's own texts give the door (--help, --version, "NAME: " before its
// messages on standard error); call it before RunDoorProgram or ParseHostOptions. Without it
// the door goes by its argv[0]'s last name, as it was started.
void NameDoorProgram(const std::string& name);

// Runs the program on a machine set up as the options say and ends the process with the
// program's exit code; returns only a code for options that end the run before it starts
// (2 for a wrong option, 0 after --help or --version), for main to return. With --check the
// door's `check` runs instead, on a machine that writes nothing, opens no line and draws no
// console, its report going to standard output (a door without one ends with 2). With --list
// or --json the door's `list` runs on such a machine, its words going out as they are.
int RunDoorProgram(int argc, char** argv, DoorProgram program, DoorProgram check = nullptr,
                   ListProgram list = nullptr);
int RunDoorProgram(const HostOptions& options, DoorProgram program, DoorProgram check = nullptr,
                   ListProgram list = nullptr);

}  // namespace quillon
