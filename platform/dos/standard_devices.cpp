// The standard devices: standard input, which is NUL when nobody sits at a keyboard, and
// standard error, which reaches the host's stderr when the host says it may (not the caller's
// line, not a terminal the console draws on), else the system log when no run log is kept.
#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/dos/dos_kernel.h"
#include "platform/pc/program_name.h"

namespace quillon {

namespace {

bool keyboardAttached = true;
int errorDescriptor = -1;
void (*outputDevice)(const char*, size_t) = nullptr;

void WriteAll(int fd, const std::string& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + written, bytes.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    written += size_t(put);
  }
}

constexpr char warningMark[] = "warning: ";

// Where nobody would read a line, neither on the host's stderr nor in a run log, it goes to
// the system log: a warning as one, anything else as an error.
void WriteToSystemLog(const std::string& line) {
  if (line.empty()) return;
  const bool warning = line.compare(0, sizeof warningMark - 1, warningMark) == 0;
  WriteSystemLog(warning ? LOG_WARNING : LOG_ERR, line);
}

}  // namespace

void SetStandardDevices(bool keyboard, int errorFd) {
  keyboardAttached = keyboard;
  errorDescriptor = errorFd;
}

void SetStandardOutput(void (*device)(const char*, size_t)) { outputDevice = device; }

uint16_t WriteStandardOutput(const void* buffer, uint16_t count, uint16_t& done) {
  done = count;
  if (outputDevice) outputDevice(static_cast<const char*>(buffer), count);
  return dosOk;
}

void DeviceInformationService(Registers& regs) {
  regs.carry = false;
  switch (regs.bx) {
    case standardInput:
      regs.dx = deviceCharacter | (keyboardAttached ? deviceConsoleInput : deviceNull);
      break;
    case standardOutput:
      regs.dx = deviceCharacter | (outputDevice ? deviceConsoleOutput : deviceNull);
      break;
    case standardError:
      regs.dx = deviceCharacter | (errorDescriptor >= 0 ? deviceConsoleOutput : deviceNull);
      break;
    default: regs.carry = true; regs.ax = dosInvalidHandle;
  }
}

// Each line goes out whole, in one write, so that lines of several programs sharing the
// host's stderr do not tear.
uint16_t WriteStandardError(const void* buffer, uint16_t count, uint16_t& done) {
  done = count;
  if (errorDescriptor < 0 && RunLogOpen()) return dosOk;
  const std::string text(static_cast<const char*>(buffer), count);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (errorDescriptor >= 0) WriteAll(errorDescriptor, MessagePrefix() + line + "\n");
    else WriteToSystemLog(line);
    start = end + 1;
  }
  return dosOk;
}

bool StandardErrorShown() { return errorDescriptor >= 0; }

void ReportToHost(const std::string& text) {
  uint16_t done;
  WriteStandardError(text.data(), uint16_t(std::min<size_t>(text.size(), 0xFFFF)), done);
  DosLogLine(text);
}

bool DosKeyboardAttached() {
  Registers regs;
  regs.ax = Word(dosIoctl, ioctlDeviceInformation);
  regs.bx = standardInput;
  Interrupt(dosFunctionInterrupt, regs);
  return regs.carry || (regs.dx & deviceNull) == 0;
}

}  // namespace quillon
