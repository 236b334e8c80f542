#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/host/console/console.h"
#include "platform/host/host_options.h"
#include "platform/host/signals.h"
#include "platform/host/standard_devices.h"
#include "platform/host/web_client.h"
#include "platform/host/wire/line.h"
#include "platform/pc/board.h"
#include "platform/pc/power.h"

// The machine's start, as a C main would be: the door's own main hands over its program.
int RunDoorProgram(int argc, char** argv, DoorProgram program) {
  HostOptions options;
  switch (ParseHostOptions(argc, argv, options)) {
    case OptionsOutcome::exitOk: return 0;
    case OptionsOutcome::exitError: return 2;
    case OptionsOutcome::run: break;
  }
  return RunDoorProgram(options, program);
}

int RunDoorProgram(const HostOptions& options, DoorProgram program) {
  if (!options.log.empty() && !OpenRunLog(options.log)) {
    std::fprintf(stderr, "quillon: --log %s: %s\n", options.log.c_str(), std::strerror(errno));
    return 2;
  }
  if (std::string error; !LoadWebKey(options.apiKeyFile, error)) {
    std::fprintf(stderr, "quillon: %s\n", error.c_str());
    return 2;
  }
  StartWebClient();
  InstallSignalHandlers();
  ResetMachine();
  InstallDos(options.commandTail, options.drives);
  SetClockRate(options.clockRate);
  // A caller on standard input and output owns that terminal; the sysop gets no console there
  // unless one is named.
  std::string console = options.console;
  if (console.empty() && options.line == "stdio") console = "none";
  LineOptions line;
  line.pace = options.pace;
  line.telnet = options.telnet;
  line.utf8 = options.utf8;
  line.listenWait = std::chrono::milliseconds(long(options.listenWaitSeconds * 1000));
  // The line first, so that the console keeps off the caller's terminal; a listen: caller is
  // waited for with the console showing it.
  if (!OpenCallerLine(options.line, line)) return 2;
  if (!StartConsole(console, LineTerminal())) PowerOff(2);
  AttachCallerLine();
  ConnectStandardDevices();
  program();
  DosTerminate(0);
}
