#include "platform/host/terminal_identity.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr unsigned controllingTerminalMajor = 5, controllingTerminalMinor = 0;
constexpr unsigned ptyMajor = 136;
constexpr int ttyNumberField = 7;  // of /proc/self/stat

// The controlling terminal as the kernel keeps it (tty_nr), 0 when there is none.
dev_t ControllingTerminal() {
  std::ifstream stat("/proc/self/stat");
  std::string text;
  std::getline(stat, text);
  // The command name (field 2) is in parentheses and may hold blanks.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  for (int number = 3; number <= ttyNumberField && fields >> field; ++number) {
  }
  const unsigned long ttyNumber = std::strtoul(field.c_str(), nullptr, 10);
  // Major in bits 8-15, minor in bits 0-7 and 20-31.
  const unsigned major = (ttyNumber >> 8) & 0xFF;
  const unsigned minor = (ttyNumber & 0xFF) | ((ttyNumber >> 12) & 0xFFF00);
  return ttyNumber == 0 ? 0 : makedev(major, minor);
}

// Without /proc: a standard descriptor that is the controlling terminal (tcgetsid answers
// only for that one) gives its device.
dev_t ControllingTerminalOfStandardDescriptors() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat status;
    if (isatty(fd) && tcgetsid(fd) == getsid(0) && fstat(fd, &status) == 0) return status.st_rdev;
  }
  return 0;
}

}  // namespace

dev_t TerminalDevice(int fd) {
  struct stat status;
  if (fd < 0 || !isatty(fd) || fstat(fd, &status) != 0) return 0;
  if (major(status.st_rdev) == controllingTerminalMajor &&
      minor(status.st_rdev) == controllingTerminalMinor) {
    const dev_t controlling = ControllingTerminal();
    return controlling != 0 ? controlling : ControllingTerminalOfStandardDescriptors();
  }
  return status.st_rdev;
}

std::string TerminalName(dev_t device) {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat status;
    const char* name = ttyname(fd);
    if (name && TerminalDevice(fd) == device && stat(name, &status) == 0 &&
        status.st_rdev == device) {
      return name;
    }
  }
  if (major(device) == ptyMajor) {
    // A pty's number in /dev/pts need not be its minor number (each devpts mount counts its
    // own): the name is the entry whose device it is.
    if (DIR* folder = opendir("/dev/pts")) {
      std::string found;
      while (const dirent* entry = readdir(folder)) {
        const std::string path = std::string("/dev/pts/") + entry->d_name;
        struct stat status;
        if (found.empty() && stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode) &&
            status.st_rdev == device) {
          found = path;
        }
      }
      closedir(folder);
      if (!found.empty()) return found;
    }
  }
  return "the terminal " + std::to_string(major(device)) + "," + std::to_string(minor(device));
}
