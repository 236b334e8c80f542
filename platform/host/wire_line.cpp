/*
 * Turns the text of a line option into a running wire on a pair of descriptors. OpenLine picks the
 * kind of line from its prefix and gets a descriptor by connecting, accepting, opening or
 * inheriting it; TakeTerminal puts a terminal in raw mode and records how to undo that. AttachLine
 * then joins the wire to the UART, starts it and leaves FinishLine to run at power-off. The
 * globals below hold the one attached line, and LineUses and LineTerminal answer from them.
 */
#include "platform/host/wire_line.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host/signals.h"
#include "platform/host/wire_termios.h"
#include "platform/pc/power.h"
#include "platform/pc/uart8250.h"

namespace {

constexpr auto flushLimit = std::chrono::seconds(3);

std::unique_ptr<StreamWire> attachedLine;
SavedTerminal lineTerminal;  // what raw mode replaced, put back at the end and on a crash

// Stays 0 until TakeTerminal has run, which LineUses takes to mean that there is no device to
// compare.
dev_t lineDevice = 0;        // the terminal device of a line that is a terminal
std::vector<int> lineDescriptors;  // what the opened line reads and writes

// Takes no argument so that it can be registered as a signal hook. It may run inside a signal
// handler, so it must call nothing that is not async-signal-safe.
void RestoreLineTerminal() { RestoreTerminal(lineTerminal); }

void Fail(const std::string& line, const char* why) {
  std::fprintf(stderr, "quillon: cannot open line %s: %s\n", line.c_str(), why);
}

// The digit test comes first because strtol alone would accept leading spaces, a sign or trailing
// text. With a range of 0 to 65535, "-1" and "80x" fail there, "65536" fails the range and a
// number too long for a long sets errno.
bool ParseNumber(const std::string& text, long low, long high, long& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  value = std::strtol(text.c_str(), nullptr, 10);
  return errno == 0 && value >= low && value <= high;
}

// st_rdev is the device the descriptor stands for, not the file system that holds its node. When
// raw mode fails, no hook is registered and the line is still used.
void TakeTerminal(int fd) {
  struct stat status;
  if (fstat(fd, &status) == 0) lineDevice = status.st_rdev;
  if (MakeRaw(fd, lineTerminal)) AddSignalRestore(RestoreLineTerminal);
}

int Connect(const std::string& line, const std::string& hostAndPort) {
  // The last colon splits host from port, so an IPv6 address keeps its own: "[::1]:23" gives host
  // "[::1]" and port "23", and the brackets are then removed for getaddrinfo.
  size_t colon = hostAndPort.rfind(':');
  if (colon == std::string::npos) {
    Fail(line, "expected tcp:HOST:PORT");
    return -1;
  }
  std::string host = hostAndPort.substr(0, colon);
  if (host.size() > 1 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);  // [::1]
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int error = getaddrinfo(host.c_str(), hostAndPort.c_str() + colon + 1, &hints, &found);
  if (error != 0) {
    Fail(line, gai_strerror(error));
    return -1;
  }
  int fd = -1;
  int lastError = 0;
  // Tries the addresses in the order the resolver gave them and stops at the first that connects.
  // The error is saved before close, which may change errno.
  for (addrinfo* address = found; address && fd < 0; address = address->ai_next) {
    fd = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, address->ai_addr, address->ai_addrlen) == 0) break;
    lastError = errno;
    close(fd);
    fd = -1;
  }
  freeaddrinfo(found);
  if (fd < 0) Fail(line, std::strerror(lastError));
  return fd;
}

int Listen(const std::string& line, const std::string& portText) {
  long port = 0;
  if (!ParseNumber(portText, 0, 65535, port)) {
    Fail(line, "expected listen:PORT");
    return -1;
  }
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  // Lets a new run bind the port while connections of an earlier one are still in TIME_WAIT.
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Port 0 asks the system to choose a free one, so getsockname reads back the real number for the
  // message.
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    Fail(line, std::strerror(errno));
    close(listener);
    return -1;
  }
  std::fprintf(stderr, "quillon: waiting for a caller on 127.0.0.1:%u\n",
               unsigned(ntohs(address.sin_port)));
  int fd = -1;
  do fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) Fail(line, std::strerror(errno));
  close(listener);  // one caller
  return fd;
}

bool OpenDevice(const std::string& line, std::unique_ptr<StreamWire>& wire) {
  // O_NONBLOCK keeps open from waiting for carrier on a serial device, and O_NOCTTY keeps the
  // device from becoming the controlling terminal.
  int fd = open(line.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    Fail(line, std::strerror(errno));
    return false;
  }
  if (!isatty(fd)) {
    Fail(line, "not a terminal device");
    close(fd);
    return false;
  }
  TakeTerminal(fd);
  uint8_t lines = 0;
  // A pty has no modem lines: it is a connection, up until the far side closes it.
  auto modem =
      ReadModemLines(fd, lines) ? StreamWire::Modem::device : StreamWire::Modem::connection;
  wire = std::make_unique<StreamWire>(fd, fd, modem, true);
  lineDescriptors = {fd};
  return true;
}

// The order matters: queued output is flushed while the wire still runs, and the terminal changes
// only after the wire has stopped. The signal hook goes last, so a signal before then still
// restores the settings.
void FinishLine() {
  if (!attachedLine) return;
  attachedLine->Flush(flushLimit);
  attachedLine->Stop();
  RestoreLineTerminal();
  RemoveSignalRestore(RestoreLineTerminal);
}

}  // namespace

// The old wire and descriptors are dropped first, so a failed open leaves `wire` empty. Prefixes
// are tested before the slash, and a device name without a slash, such as "ttyS0", is refused.
bool OpenLine(const std::string& line, std::unique_ptr<StreamWire>& wire) {
  wire.reset();
  lineDescriptors.clear();
  if (line == "none") return true;
  if (line == "stdio") {
    if (isatty(STDIN_FILENO)) TakeTerminal(STDIN_FILENO);
    wire = std::make_unique<StreamWire>(STDIN_FILENO, STDOUT_FILENO,
                                        StreamWire::Modem::connection, false);
    lineDescriptors = {STDIN_FILENO, STDOUT_FILENO};
    return true;
  }
  if (line.rfind("fd:", 0) == 0) {
    long fd = 0;
    // F_GETFD changes nothing and fails when the number is not an open descriptor.
    if (!ParseNumber(line.substr(3), 0, 65535, fd) || fcntl(int(fd), F_GETFD) < 0) {
      Fail(line, "not an open descriptor");
      return false;
    }
    if (isatty(int(fd))) TakeTerminal(int(fd));
    // The sysop's shell must not inherit the caller's line.
    fcntl(int(fd), F_SETFD, fcntl(int(fd), F_GETFD) | FD_CLOEXEC);
    wire = std::make_unique<StreamWire>(int(fd), int(fd), StreamWire::Modem::connection, true);
    lineDescriptors = {int(fd)};
    return true;
  }
  int fd = -1;
  if (line.rfind("tcp:", 0) == 0) fd = Connect(line, line.substr(4));
  else if (line.rfind("listen:", 0) == 0) fd = Listen(line, line.substr(7));
  else if (line.find('/') != std::string::npos) return OpenDevice(line, wire);
  else Fail(line, "expected stdio, fd:N, tcp:HOST:PORT, listen:PORT, a device path or none");
  if (fd < 0) return false;
  wire = std::make_unique<StreamWire>(fd, fd, StreamWire::Modem::connection, true);
  lineDescriptors = {fd};
  return true;
}

dev_t LineTerminal() { return lineDevice; }

// A terminal can be reached through several nodes with different inodes, so the device number is
// compared first. Sockets, pipes and files are matched by device and inode, which also finds
// duplicated descriptors.
bool LineUses(int fd) {
  struct stat given;
  if (fstat(fd, &given) != 0) return false;
  if (lineDevice != 0 && S_ISCHR(given.st_mode) && given.st_rdev == lineDevice) return true;
  for (int lineFd : lineDescriptors) {
    struct stat line;
    if (fstat(lineFd, &line) == 0 && line.st_dev == given.st_dev && line.st_ino == given.st_ino)
      return true;
  }
  return false;
}

// The pace is set even for "none", which then returns before any handler is registered. Otherwise
// the wire is given to the port before it starts.
bool AttachLine(const std::string& line, bool pace) {
  SetUartPace(pace);
  if (!OpenLine(line, attachedLine)) return false;
  if (!attachedLine) return true;
  SetHangupHandler(StreamWire::HangUpAll);
  AttachWireOnOpen(*attachedLine);
  attachedLine->Start();
  AddPowerOffRoutine(FinishLine);
  return true;
}
