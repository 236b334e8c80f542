#include "platform/host/wire/line.h"

#include <arpa/inet.h>
#include <dirent.h>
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
#include <set>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/host_errors.h"
#include "platform/dos/owned_fd.h"
#include "platform/host/console/console.h"
#include "platform/host/signals.h"
#include "platform/host/standard_devices.h"
#include "platform/host/terminal_identity.h"
#include "platform/host/wire/listen_wait.h"
#include "platform/host/wire/telnet.h"
#include "platform/host/wire/terminal_modes.h"
#include "platform/host/wire/utf8_caller.h"
#include "platform/pc/cpu.h"
#include "platform/pc/far_side.h"
#include "platform/pc/power.h"
#include "platform/pc/program_name.h"
#include "platform/pc/uart8250.h"

namespace quillon {

namespace {

constexpr auto flushLimit = std::chrono::seconds(3);

std::unique_ptr<StreamWire> attachedLine;
SavedTerminal lineTerminal;  // what raw mode replaced, put back at the end and on a crash

dev_t lineDevice = 0;     // the terminal device of a line that is a terminal
std::string lineFailure;  // why the line could not be opened
bool lineWronglyNamed = false;
bool failureToProgram = false;  // a handed-over line's failure: the program shows it

LineOptions runOptions;      // the run's, from OpenCallerLine
std::string runLine;         // what --line named
bool lineNamed = false;      // --line named the line: a handed-over connection does not count
bool lineNamedNone = false;  // --line none: the sysop says nobody is on a line
int listener = -1;           // listen:, until its caller came
uint16_t listenPort = 0;
// The sockets and terminals the process started with, before the host opened any of its own:
// the only descriptors a handle may name.
std::set<int> inheritedDescriptors;

void RestoreLineTerminal() { RestoreTerminal(lineTerminal); }  // in a signal: nobody to tell

void Fail(const std::string& line, const char* why) {
  lineFailure = "cannot open line " + line + ": " + why;
  if (!failureToProgram)
    std::fprintf(stderr, "%s%s\n", MessagePrefix().c_str(), lineFailure.c_str());
}

// A --line that names no line at all: a wrong host option rather than a line that failed.
void FailName(const std::string& line, const char* expected) {
  lineWronglyNamed = true;
  Fail(line, expected);
}

bool ParseNumber(const std::string& text, long low, long high, long& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  value = std::strtol(text.c_str(), nullptr, 10);
  return errno == 0 && value >= low && value <= high;
}

// A line left in cooked mode would echo and edit what the caller types: the line is refused.
bool TakeTerminal(const std::string& line, int fd) {
  lineDevice = TerminalDevice(fd);
  if (!MakeRaw(fd, lineTerminal)) {
    const std::string why = std::string("cannot switch it to raw mode: ") + std::strerror(errno);
    Fail(line, why.c_str());
    return false;
  }
  AddSignalRestore(RestoreLineTerminal);
  // Also when the run ends before the line is attached (a refused --console).
  AddPowerOffRoutine(RestoreLineTerminal);
  return true;
}

bool MakeWire(const std::string& line, int readFd, int writeFd, StreamWire::Modem modem, bool owned,
              std::unique_ptr<StreamWire>& wire) {
  wire = std::make_unique<StreamWire>(readFd, writeFd, modem, owned);
  if (wire->WakeError() == 0) return true;
  Fail(line, std::strerror(wire->WakeError()));
  wire.reset();
  return false;
}

int Connect(const std::string& line, const std::string& hostAndPort) {
  size_t colon = hostAndPort.rfind(':');
  if (colon == std::string::npos) {
    FailName(line, "expected tcp:HOST:PORT");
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
  OwnedFd connected;
  int lastError = 0;
  for (addrinfo* address = found; address && !connected.Valid(); address = address->ai_next) {
    OwnedFd fd(
        socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol));
    if (fd.Valid() && connect(fd.Get(), address->ai_addr, address->ai_addrlen) == 0) {
      connected = std::move(fd);
    } else {
      lastError = errno;
    }
  }
  freeaddrinfo(found);
  if (!connected.Valid()) Fail(line, std::strerror(lastError));
  return connected.Release();
}

// The listening socket of listen:PORT; stderr says where it waits.
int OpenListener(const std::string& line, const std::string& portText, uint16_t& port) {
  long number = 0;
  if (!ParseNumber(portText, 0, 65535, number)) {
    FailName(line, "expected listen:PORT");
    return -1;
  }
  OwnedFd listening(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  const int fd = listening.Get();
  if (!listening.Valid()) {
    Fail(line, std::strerror(errno));
    return -1;
  }
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(number));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    Fail(line, std::strerror(errno));
    return -1;
  }
  port = ntohs(address.sin_port);
  std::fprintf(stderr, "%swaiting for a caller on 127.0.0.1:%u\n", MessagePrefix().c_str(),
               unsigned(port));
  return listening.Release();
}

// The pace and the filters the options ask for; `telnetByLine` is what the kind of line
// implies.
void ApplyLineOptions(StreamWire& wire, const LineOptions& options, bool telnetByLine,
                      bool negotiate) {
  wire.SetPace(options.pace);
  const bool telnet = options.telnet == TelnetChoice::on ||
                      (options.telnet == TelnetChoice::byLine && telnetByLine);
  if (telnet) wire.AddFilter(std::make_unique<TelnetFraming>(negotiate));
  if (options.utf8) wire.AddFilter(std::make_unique<Utf8Caller>());
}

// A connection accepted on listen:, or an empty wire when nobody called.
void TakeCaller(const std::string& line, int fd, std::unique_ptr<StreamWire>& wire,
                const LineOptions& options) {
  if (fd < 0) return;
  if (MakeWire(line, fd, fd, StreamWire::Modem::connection, true, wire)) {
    ApplyLineOptions(*wire, options, true, true);
  }
}

bool OpenDevice(const std::string& line, std::unique_ptr<StreamWire>& wire) {
  OwnedFd device(open(line.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  const int fd = device.Get();
  if (!device.Valid()) {
    Fail(line, std::strerror(errno));
    return false;
  }
  if (!isatty(fd)) {
    Fail(line, "not a terminal device");
    return false;
  }
  if (!TakeTerminal(line, fd)) return false;
  uint8_t lines = 0;
  // A pty has no modem lines: it is a connection, up until the far side closes it.
  auto modem =
      ReadModemLines(fd, lines) ? StreamWire::Modem::device : StreamWire::Modem::connection;
  device.Release();  // the wire's, made or not
  return MakeWire(line, fd, fd, modem, true, wire);
}

bool tailSent = false;

// What the UART sent reaches the caller before the run's last word. A caller who stopped
// reading never gets the rest, and the run log says so rather than end as if all was well.
void SendTail() {
  if (!attachedLine || tailSent) return;
  tailSent = true;
  const StreamWire::Unsent unsent = attachedLine->Flush(flushLimit);
  if (unsent.bytes == 0) return;
  const std::string why = unsent.hungUp ? "the line hung up before they went out"
                                        : "the caller's line took none of them for " +
                                              std::to_string(flushLimit.count()) + " seconds";
  ReportToHost("warning: " + std::to_string(unsent.bytes) +
               " bytes of the door's output were left unsent: " + why);
}

void FinishLine() {
  if (!attachedLine) return;
  SendTail();
  attachedLine->Stop();
  // Found on the wire's thread, told from the program's: reports go through DOS.
  int settingsError = 0;
  {
    MachineGuard guard;
    settingsError = attachedLine->SettingsError();
  }
  if (settingsError != 0) {
    ReportHostError("set the speed and framing of", "the serial device", settingsError);
  }
  if (!RestoreTerminal(lineTerminal)) {
    std::fprintf(stderr, "%scannot put the line's terminal settings back: %s\n",
                 MessagePrefix().c_str(), std::strerror(errno));
  }
  RemoveSignalRestore(RestoreLineTerminal);
}

// False, the line given up, when its thread cannot start: a line that moves nothing would
// look like a caller who never speaks.
bool StartAttachedLine(const std::string& line) {
  if (const int error = attachedLine->Start(); error != 0) {
    attachedLine.reset();
    Fail(line, ("cannot start its thread: " + std::string(std::strerror(error))).c_str());
    return false;
  }
  SetHangupHandler(StreamWire::HangUpAll);
  farSide.programEnded = SendTail;
  AddPowerOffRoutine(FinishLine);
  return true;
}

bool CallerDescriptor(int fd, bool& socket) {
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0) return false;
  socket = S_ISSOCK(status.st_mode);
  return socket || isatty(fd);
}

void NoteInheritedDescriptors() {
  DIR* open = opendir("/proc/self/fd");
  if (!open) return;
  while (const dirent* entry = readdir(open)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    // Whether one is a caller's is asked of the one a drop file names, when it does: 10
    // system calls fewer at each start with five descriptors inherited (24 against 14).
    if (*end == '\0' && end != entry->d_name && fd != dirfd(open))
      inheritedDescriptors.insert(int(fd));
  }
  closedir(open);
}

// Standard input and output reach someone: a terminal, a socket or a pipe (not /dev/null,
// not a file), as when a BBS runs its door on the caller's pty or pipes its session through.
bool StdioCarriesCaller() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    struct stat status;
    if (fstat(fd, &status) != 0) return false;
    if (!S_ISSOCK(status.st_mode) && !S_ISFIFO(status.st_mode) && !isatty(fd)) return false;
  }
  return true;
}

// Nobody is on a line: whatever the console is on is the sysop's.
HandOverAnswer Local() {
  ReleaseConsole();
  ConnectStandardDevices();
  return HandOverAnswer::local;
}

HandOverAnswer HandOver(int com, const LineHandOver& given, std::string& why) {
  // The command line's --line wins: the caller is on it, or on none.
  if (lineNamed) return lineNamedNone ? Local() : HandOverAnswer::line;
  if (given.kind == StarterLine::serialPort) {
    ReleaseConsole();  // a serial caller is not on any terminal of ours
    ConnectStandardDevices();
    return HandOverAnswer::noLine;
  }
  bool socket = false;
  const bool inherited =
      inheritedDescriptors.count(given.handle) && CallerDescriptor(given.handle, socket);
  std::string line;
  // Without a comm type of its own, a handle of 0 or 1 means standard input and output (as
  // Mystic writes it), not a telnet socket such as WWIV's.
  const bool standardHandle = given.handle == STDIN_FILENO || given.handle == STDOUT_FILENO;
  if (inherited && (given.kind == StarterLine::connection || (socket && !standardHandle)))
    line = "fd:" + std::to_string(given.handle);
  else if (given.kind == StarterLine::connection || StdioCarriesCaller()) line = "stdio";
  else return Local();
  // The caller's terminal is theirs alone: a console drawn there would take their keys.
  const std::vector<int> used =
      line == "stdio" ? std::vector<int>{STDIN_FILENO, STDOUT_FILENO} : std::vector{given.handle};
  for (int fd : used) {
    if (!StepAsideFor(TerminalDevice(fd))) PowerOff(wrongOptionExitCode);
  }
  // A caller handed over gets the sysop no console by default, as with a --line: the BBS may
  // relay the door's terminal to the caller (WWIV does, beside the socket it hands over).
  StopChosenConsole();
  ReleaseConsole();
  LineOptions options = runOptions;
  if (options.telnet == TelnetChoice::byLine)
    options.telnet = socket && given.telnetFramed ? TelnetChoice::on : TelnetChoice::off;
  failureToProgram = true;
  bool opened = OpenLine(line, attachedLine, options);
  if (opened) {
    AttachWire(com, *attachedLine);
    opened = StartAttachedLine(line);
  }
  failureToProgram = false;
  if (!opened) {
    why = lineFailure;
    ConnectStandardDevices();
    return HandOverAnswer::failed;
  }
  // Standard error may be the connection just handed over: it must stay off the caller's line.
  ConnectStandardDevices();
  return HandOverAnswer::line;
}

void ChooseLine(bool handOverFollows) {
  if (!handOverFollows || lineNamed) {
    ReleaseConsole();
    return;
  }
  // Until the hand-over, standard input and output may be the caller's: the console shows
  // nothing there, and a failure meanwhile goes to stderr.
  KeepConsoleDark();
  ConnectStandardDevices();
}

}  // namespace

// NOLINTNEXTLINE(readability-function-cognitive-complexity): a branch per kind of line, a list
bool OpenLine(const std::string& line, std::unique_ptr<StreamWire>& wire,
              const LineOptions& options) {
  wire.reset();
  if (line == "none") return true;
  if (line == "stdio") {
    if (isatty(STDIN_FILENO) && !TakeTerminal(line, STDIN_FILENO)) return false;
    if (!isatty(STDIN_FILENO)) lineDevice = TerminalDevice(STDOUT_FILENO);
    if (!MakeWire(line, STDIN_FILENO, STDOUT_FILENO, StreamWire::Modem::connection, false, wire)) {
      return false;
    }
    ApplyLineOptions(*wire, options, false, false);
    return true;
  }
  if (line.rfind("fd:", 0) == 0) {
    long fd = 0;
    if (!ParseNumber(line.substr(3), 0, 65535, fd)) {
      FailName(line, "expected fd:N, a descriptor number");
      return false;
    }
    if (fcntl(int(fd), F_GETFD) < 0) {
      Fail(line, "not an open descriptor");
      return false;
    }
    if (isatty(int(fd)) && !TakeTerminal(line, int(fd))) return false;
    // The sysop's shell must not inherit the caller's line.
    const int flags = fcntl(int(fd), F_GETFD);
    if (flags < 0 || fcntl(int(fd), F_SETFD, flags | FD_CLOEXEC) != 0) {
      Fail(line, "cannot be kept from the programs the door starts");
      return false;
    }
    if (!MakeWire(line, int(fd), int(fd), StreamWire::Modem::connection, true, wire)) {
      return false;
    }
    ApplyLineOptions(*wire, options, false, false);
    return true;
  }
  if (line.rfind("listen:", 0) == 0) {
    uint16_t port = 0;
    const int fd = OpenListener(line, line.substr(7), port);
    if (fd < 0) return false;
    TakeCaller(line, WaitForCaller(fd, port, options.listenWait), wire, options);
    close(fd);  // one caller
    return true;
  }
  if (line.find('/') != std::string::npos) {
    if (!OpenDevice(line, wire)) return false;
    ApplyLineOptions(*wire, options, false, false);
    return true;
  }
  int fd = -1;
  if (line.rfind("tcp:", 0) == 0) fd = Connect(line, line.substr(4));
  else FailName(line, "expected stdio, fd:N, tcp:HOST:PORT, listen:PORT, a device path or none");
  if (fd < 0) return false;
  if (!MakeWire(line, fd, fd, StreamWire::Modem::connection, true, wire)) return false;
  ApplyLineOptions(*wire, options, false, false);
  return true;
}

dev_t LineTerminal() { return lineDevice; }

bool LineUses(int fd) {
  if (lineDevice != 0 && TerminalDevice(fd) == lineDevice) return true;
  return attachedLine && attachedLine->Uses(fd);
}

const std::string& LineFailure() { return lineFailure; }

bool LineWronglyNamed() { return lineWronglyNamed; }

bool OpenCallerLine(const std::string& line, const LineOptions& options) {
  runOptions = options;
  runLine = line;
  lineNamed = !line.empty();
  lineNamedNone = line == "none";
  if (!lineNamed) NoteInheritedDescriptors();
  if (line.rfind("listen:", 0) == 0) {
    listener = OpenListener(line, line.substr(7), listenPort);
    return listener >= 0;
  }
  return OpenLine(lineNamed ? line : "none", attachedLine, options);
}

bool AttachCallerLine() {
  farSide.handOverLine = HandOver;
  farSide.lineChosen = ChooseLine;
  std::string line = runLine;
  if (listener >= 0) {
    line = "listen:" + std::to_string(listenPort);
    SetHangupHandler(StreamWire::HangUpAll);  // a hang-up signal ends the wait
    TakeCaller(line, WaitForCaller(listener, listenPort, runOptions.listenWait), attachedLine,
               runOptions);
    close(listener);  // one caller
    listener = -1;
    if (!attachedLine) SetHangupHandler(nullptr);
  }
  if (!attachedLine) return true;
  AttachWireOnOpen(*attachedLine);
  if (StartAttachedLine(line)) return true;
  SetHangupHandler(nullptr);
  return false;
}

}  // namespace quillon
