#pragma once
/// \file
/// The machine a door runs on: a PC with DOS whose far side is Linux. A door's main hands its
/// program to RunDoorProgram, which reads the host options, boots the machine (drives, the
/// caller's line, the sysop's console, signals), runs the program and ends with its exit code:
///
///     DOOR [HOST OPTIONS] [--] CONFIG [DOOR OPTIONS...]
///
/// Everything after the host options, joined by single blanks, is the DOS command tail that
/// StartDoor reads.
#include <string>
#include <vector>

#include "quillon/files.h"

namespace quillon {

/// Telnet framing on the caller's line: as the kind of line implies, or as the sysop said.
enum class TelnetChoice {
  byLine,  ///< As the kind of line implies.
  on,      ///< Telnet framing on whatever the line.
  off      ///< No telnet framing whatever the line.
};

/// The machine's settings from the command line.
struct HostOptions {
  std::string line;     ///< The wire of the COM port the drop file names; empty: none named.
  std::string console;  ///< "tty", a terminal device path, or "none"; empty = choose.
  std::vector<DosDrive> drives;  ///< The DOS drives and the host folders they map (--drive).
  bool pace = false;             ///< Keeps the programmed line speed.
  double clockRate = 1;          ///< DOS seconds per host second.
  long diskDelayMs = 0;          ///< A delay added to every write to a file.
  TelnetChoice telnet = TelnetChoice::byLine;  ///< Telnet framing on the caller's line.
  bool utf8 = false;                           ///< The caller's terminal speaks UTF-8.
  double listenWaitSeconds = 60;               ///< A listening line waits so long for its caller.
  std::string log;                             ///< The run log's file; empty = none.
  std::string apiKeyFile;   ///< A file holding the key for a board's web endpoint.
  std::string dropFile;     ///< The drop file as the BBS names it, a host path; empty = none.
  bool check = false;       ///< Reads what a run reads, writes nothing, reports (--check).
  bool list = false;        ///< Prints the board's nodes and ends (--list, or --json).
  bool json = false;        ///< The same as one JSON document (--json).
  std::string commandTail;  ///< The DOS command tail: everything after the host options.
};

/// How ParseHostOptions says the program goes on.
enum class OptionsOutcome {
  run,       ///< Options read: run the door.
  exitOk,    ///< Help or version shown: end with 0.
  exitError  ///< A wrong option was told: end with 2.
};

/// Parses argv; on help, version or an error it prints what it must (to stdout or stderr) and
/// says how the program ends.
OptionsOutcome ParseHostOptions(int argc, char** argv, HostOptions& options);

/// A door's program: it starts with StartDoor and ends with ExitDoor; returning ends the
/// program with exit code 0.
using DoorProgram = void (*)();

/// The two forms of a door's list.
enum class ListForm {
  text,  ///< UTF-8 text (--list).
  json   ///< One JSON document (--json).
};
/// A door's list for programs outside it (DOOR --list, --json): it prints what it reads to
/// standard output, as UTF-8 text or as one JSON document, and ends.
using ListProgram = void (*)(ListForm form);

/// The name the machine's own texts give the door (--help, --version, "NAME: " before its
/// messages on standard error); call it before RunDoorProgram or ParseHostOptions. Without it
/// the door goes by its argv[0]'s last name, as it was started.
void NameDoorProgram(const std::string& name);

/// Runs the program on a machine set up as the options say and ends the process with the
/// program's exit code; returns only a code for options that end the run before it starts
/// (2 for a wrong option, 0 after --help or --version), for main to return. With --check the
/// door's `check` runs instead, on a machine that writes nothing, opens no line and draws no
/// console, its report going to standard output (a door without one ends with 2). With --list
/// or --json the door's `list` runs on such a machine, its words going out as they are.
int RunDoorProgram(int argc, char** argv, DoorProgram program, DoorProgram check = nullptr,
                   ListProgram list = nullptr);
/// RunDoorProgram with the host options already parsed.
int RunDoorProgram(const HostOptions& options, DoorProgram program, DoorProgram check = nullptr,
                   ListProgram list = nullptr);

}  // namespace quillon
