#include "app/node_monitor.h"
#include "platform/host/program.h"

void ProgramEntry() { RunNodeMonitor(); }
