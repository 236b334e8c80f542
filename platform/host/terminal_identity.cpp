#include "platform/host/terminal_identity.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace quillon {

namespace {

constexpr unsigned controllingTerminalMajor = 5, controllingTerminalMinor = 0;
constexpr unsigned ptyMajor = 136;
constexpr int ttyNumberField = 7;  // of /proc/self/stat

// The controlling terminal as the kernel keeps it (tty_nr), 0 when there is none. Read with
// plain calls: streams would bring the C++ locale machinery into every door's binary.
dev_t ControllingTerminal() {
  char buffer[1024];
  const int fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const ssize_t length = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  if (length <= 0) return 0;
  std::string_view text(buffer, size_t(length));
  // The command name (field 2) is in parentheses and may hold blanks.
  const size_t nameEnd = text.rfind(')');
  if (nameEnd == std::string_view::npos) return 0;
  text.remove_prefix(nameEnd + 1);
  std::string_view field;
  for (int number = 3; number <= ttyNumberField; ++number) {
    const size_t start = text.find_first_not_of(" \n");
    if (start == std::string_view::npos) return 0;
    text.remove_prefix(start);
    const size_t end = std::min(text.find_first_of(" \n"), text.size());
    field = text.substr(0, end);
    text.remove_prefix(end);
  }
  buffer[field.data() + field.size() - buffer] = '\0';
  const unsigned long ttyNumber = std::strtoul(field.data(), nullptr, 10);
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

}  // namespace quillon
