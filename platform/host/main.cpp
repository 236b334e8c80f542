#include "platform/dos/dos.h"
#include "platform/host/console.h"
#include "platform/host/host_options.h"
#include "platform/host/program.h"
#include "platform/pc/board.h"

int main(int argc, char** argv) {
  HostOptions options;
  switch (ParseHostOptions(argc, argv, options)) {
    case OptionsOutcome::exitOk: return 0;
    case OptionsOutcome::exitError: return 2;
    case OptionsOutcome::run: break;
  }
  ResetMachine();
  InstallDos(options.commandTail, options.drives);
  if (!StartConsole(options.console)) return 2;
  ProgramEntry();
  DosTerminate(0);
}
