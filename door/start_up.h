#pragma once
// The framework's start-up: the local windows, DESQview and SHARE, the command line, the
// configuration file's first four lines, the defaults, and the drop-file reader that fills the
// caller session. Returns with the configuration file open after line 4; every failure ends
// the program with a message on the local screen.
#include <string>

#include "door/door_config.h"

void StartDoor();
// Its two halves, for a check of the set-up: everything up to the drop file, then the drop
// file's reader (which opens the caller's port).
void ReadDoorSetup();
void ReadCallerDropFile();

// Before the session exists a failure is shown on the local screen in light red, with its
// cause on a line of its own when there is one, reported as run_report.h says, and the
// program ends with doorFailedExitCode; nothing is written back.
[[noreturn]] void FailStartUp(const std::string& message, const std::string& cause = "");

// The word that selects the type ("PCB14", "DOORSYS", ...).
std::string BbsTypeName(BbsType type);
