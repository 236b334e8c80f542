#include "app/node_monitor.h"
#include "quillon/host.h"

int main(int argc, char** argv) { return RunDoorProgram(argc, argv, RunNodeMonitor); }
