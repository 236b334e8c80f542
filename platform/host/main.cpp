#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/host/console/console.h"
#include "platform/host/host_options.h"
#include "platform/host/program.h"
#include "platform/host/signals.h"
#include "platform/host/standard_devices.h"
#include "platform/host/wire_line.h"
#include "platform/pc/board.h"
#include "platform/pc/power.h"

int main(int argc, char** argv) {
  HostOptions options;
  switch (ParseHostOptions(argc, argv, options)) {
    case OptionsOutcome::exitOk: return 0;
    case OptionsOutcome::exitError: return 2;
    case OptionsOutcome::run: break;
  }
  if (!options.log.empty() && !OpenRunLog(options.log)) {
    std::fprintf(stderr, "quillon: --log %s: %s\n", options.log.c_str(), std::strerror(errno));
    return 2;
  }
  InstallSignalHandlers();
  ResetMachine();
  InstallDos(options.commandTail, options.drives);
  SetClockRate(options.clockRate);
  // A caller on standard input and output owns that terminal; the sysop gets no console there
  // unless one is named.
  std::string console = options.console;
  if (console.empty() && options.line == "stdio") console = "none";
  // The line first: waiting for a caller on listen: is said before the console draws.
  if (!AttachLine(options.line, options.pace)) return 2;
  if (!StartConsole(console, LineTerminal())) PowerOff(2);
  ConnectStandardDevices();
  ProgramEntry();
  DosTerminate(0);
}
