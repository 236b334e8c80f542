#pragma once
// The framework's start-up: the local windows, DESQview and SHARE, the command line, the
// configuration file's first four lines, the defaults, and the drop-file reader that fills the
// caller session. Returns with the configuration file open after line 4; every failure ends
// the program with a message on the local screen.
#include <string>

void StartDoor();

// Before the session exists a failure is shown on the local screen only, in light red, and the
// program ends with exit code 0. A detail, when given, says the cause in words on the line
// after the message.
[[noreturn]] void FailStartUp(const std::string& message, const std::string& detail = {});
