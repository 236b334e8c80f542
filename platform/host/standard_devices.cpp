#include "platform/host/standard_devices.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/dos.h"
#include "platform/host/console/console.h"
#include "platform/host/wire/line.h"

namespace {

bool OnTerminal(int fd, dev_t terminal) {
  struct stat status;
  return terminal != 0 && fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) &&
         status.st_rdev == terminal;
}

}  // namespace

void ConnectStandardDevices() {
  const dev_t console = ConsoleTerminal();
  struct stat status;
  const bool errorFree = fstat(STDERR_FILENO, &status) == 0 && !LineUses(STDERR_FILENO) &&
                         !OnTerminal(STDERR_FILENO, console);
  SetStandardDevices(console != 0, errorFree ? STDERR_FILENO : -1);
}
