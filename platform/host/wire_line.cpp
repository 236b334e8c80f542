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

#include "platform/host/signals.h"
#include "platform/host/wire_termios.h"
#include "platform/pc/power.h"
#include "platform/pc/uart8250.h"

namespace {

constexpr auto flushLimit = std::chrono::seconds(3);

std::unique_ptr<StreamWire> attachedLine;
SavedTerminal lineTerminal;  // what raw mode replaced, put back at the end and on a crash

dev_t lineDevice = 0;        // the terminal device of a line that is a terminal

void RestoreLineTerminal() { RestoreTerminal(lineTerminal); }  // in a signal: nobody to tell

void Fail(const std::string& line, const char* why) {
  std::fprintf(stderr, "quillon: cannot open line %s: %s\n", line.c_str(), why);
}

bool ParseNumber(const std::string& text, long low, long high, long& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  value = std::strtol(text.c_str(), nullptr, 10);
  return errno == 0 && value >= low && value <= high;
}

// A line left in cooked mode would echo and edit what the caller types: the line is refused.
bool TakeTerminal(const std::string& line, int fd) {
  struct stat status;
  if (fstat(fd, &status) == 0) lineDevice = status.st_rdev;
  if (!MakeRaw(fd, lineTerminal)) {
    const std::string why = std::string("cannot switch it to raw mode: ") + std::strerror(errno);
    Fail(line, why.c_str());
    return false;
  }
  AddSignalRestore(RestoreLineTerminal);
  return true;
}

bool MakeWire(const std::string& line, int readFd, int writeFd, StreamWire::Modem modem,
              bool owned, std::unique_ptr<StreamWire>& wire) {
  wire = std::make_unique<StreamWire>(readFd, writeFd, modem, owned);
  if (wire->WakeError() == 0) return true;
  Fail(line, std::strerror(wire->WakeError()));
  wire.reset();
  return false;
}

int Connect(const std::string& line, const std::string& hostAndPort) {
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
  for (addrinfo* address = found; address && fd < 0; address = address->ai_next) {
    fd = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
    if (fd < 0) {
      lastError = errno;
      continue;
    }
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
  if (listener < 0) {
    Fail(line, std::strerror(errno));
    return -1;
  }
  int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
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
  if (!TakeTerminal(line, fd)) {
    close(fd);
    return false;
  }
  uint8_t lines = 0;
  // A pty has no modem lines: it is a connection, up until the far side closes it.
  auto modem =
      ReadModemLines(fd, lines) ? StreamWire::Modem::device : StreamWire::Modem::connection;
  return MakeWire(line, fd, fd, modem, true, wire);
}

void FinishLine() {
  if (!attachedLine) return;
  attachedLine->Flush(flushLimit);
  attachedLine->Stop();
  if (!RestoreTerminal(lineTerminal)) {
    std::fprintf(stderr, "quillon: cannot put the line's terminal settings back: %s\n",
                 std::strerror(errno));
  }
  RemoveSignalRestore(RestoreLineTerminal);
}

}  // namespace

bool OpenLine(const std::string& line, std::unique_ptr<StreamWire>& wire) {
  wire.reset();
  if (line == "none") return true;
  if (line == "stdio") {
    if (isatty(STDIN_FILENO) && !TakeTerminal(line, STDIN_FILENO)) return false;
    return MakeWire(line, STDIN_FILENO, STDOUT_FILENO, StreamWire::Modem::connection, false,
                    wire);
  }
  if (line.rfind("fd:", 0) == 0) {
    long fd = 0;
    if (!ParseNumber(line.substr(3), 0, 65535, fd) || fcntl(int(fd), F_GETFD) < 0) {
      Fail(line, "not an open descriptor");
      return false;
    }
    if (isatty(int(fd)) && !TakeTerminal(line, int(fd))) return false;
    // The sysop's shell must not inherit the caller's line.
    fcntl(int(fd), F_SETFD, fcntl(int(fd), F_GETFD) | FD_CLOEXEC);
    return MakeWire(line, int(fd), int(fd), StreamWire::Modem::connection, true, wire);
  }
  int fd = -1;
  if (line.rfind("tcp:", 0) == 0) fd = Connect(line, line.substr(4));
  else if (line.rfind("listen:", 0) == 0) fd = Listen(line, line.substr(7));
  else if (line.find('/') != std::string::npos) return OpenDevice(line, wire);
  else Fail(line, "expected stdio, fd:N, tcp:HOST:PORT, listen:PORT, a device path or none");
  if (fd < 0) return false;
  return MakeWire(line, fd, fd, StreamWire::Modem::connection, true, wire);
}

dev_t LineTerminal() { return lineDevice; }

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
