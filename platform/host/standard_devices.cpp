/*
 * Decides whether stderr may carry messages, keeps the verdict and tells DOS; it is a snapshot, so
 * connect again after the line or console changes.
 */
#include "platform/host/standard_devices.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/dos.h"
#include "platform/host/console/console.h"
#include "platform/host/terminal_identity.h"
#include "platform/host/wire/line.h"

namespace quillon {

namespace {

bool errorFree = false;

constexpr char systemLogSocket[] = "/dev/log";

// A BBS that throws a door's stderr away may hand it the null device.
bool IsNullDevice(const struct stat& status) {
  struct stat null;
  // Device numbers are compared, so another path to the null device matches too.
  return S_ISCHR(status.st_mode) && stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
         status.st_rdev == null.st_rdev;
}

}  // namespace

void ConnectStandardDevices() {
  const dev_t console = ConsoleTerminal();
  struct stat status;
  // A closed stderr fails fstat. Without the test for 0, a piped stderr (device 0) would equal a
  // missing console.
  errorFree = fstat(STDERR_FILENO, &status) == 0 && !IsNullDevice(status) &&
              !LineUses(STDERR_FILENO) &&
              !(ConsoleShows() && console != 0 && TerminalDevice(STDERR_FILENO) == console);
  SetStandardDevices(console != 0, errorFree ? STDERR_FILENO : -1);
  SetSystemLogSocket(systemLogSocket);
}

bool StandardErrorFree() { return errorFree; }

}  // namespace quillon
