/*
 * Works out where the console's terminal and stderr lead, hands both to DOS and keeps the stderr
 * answer for StandardErrorFree, which is false until ConnectStandardDevices has run.
 */
#include "platform/host/standard_devices.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/dos.h"
#include "platform/host/console/console.h"
#include "platform/host/terminal_identity.h"
#include "platform/host/wire/line.h"

namespace {

bool errorFree = false;

}  // namespace

void ConnectStandardDevices() {
  const dev_t console = ConsoleTerminal();
  struct stat status;
  // A closed stderr fails fstat and so counts as not free.
  errorFree = fstat(STDERR_FILENO, &status) == 0 && !LineUses(STDERR_FILENO) &&
              !(ConsoleShows() && console != 0 && TerminalDevice(STDERR_FILENO) == console);
  SetStandardDevices(console != 0, errorFree ? STDERR_FILENO : -1);
}

bool StandardErrorFree() { return errorFree; }
