// The standard devices: standard input, which is NUL when nobody sits at a keyboard, and
// standard error, which reaches the host's stderr when the host says it may (not the caller's
// line, not a terminal the console draws on).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/dos/dos_kernel.h"
#include "platform/pc/program_name.h"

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
    default:
      regs.carry = true;
      regs.ax = dosInvalidHandle;
  }
}

// Each line goes out whole, in one write, so that lines of several programs sharing the
// host's stderr do not tear.
uint16_t WriteStandardError(const void* buffer, uint16_t count, uint16_t& done) {
  done = count;
  if (errorDescriptor < 0) return dosOk;
  const std::string text(static_cast<const char*>(buffer), count);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    WriteAll(errorDescriptor, MessagePrefix() + line + "\n");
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
