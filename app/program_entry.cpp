#include "app/node_list.h"
#include "app/node_monitor.h"
#include "app/setup_check.h"
#include "quillon/host.h"

int main(int argc, char** argv) {
  // The node monitor is quillon under whatever name a BBS installs it.
  quillon::NameDoorProgram("quillon");
  return quillon::RunDoorProgram(argc, argv, quillon::RunNodeMonitor, quillon::RunSetupCheck,
                                 quillon::RunNodeList);
}
