#include "app/node_monitor.h"
#include "app/setup_check.h"
#include "platform/host/program.h"

void ProgramEntry() { RunNodeMonitor(); }

void CheckProgramEntry() { RunSetupCheck(); }
