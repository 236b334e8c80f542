#include "platform/host/console/console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/dos/host_errors.h"
#include "platform/host/console/console_charset.h"
#include "platform/host/console/console_keys.h"
#include "platform/host/console/console_paint.h"
#include "platform/host/console/console_view.h"
#include "platform/host/console/terminal_caps.h"
#include "platform/host/console/terminfo_keys.h"
#include "platform/host/signals.h"
#include "platform/host/terminal_identity.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/pc/far_side.h"
#include "platform/pc/power.h"
#include "platform/pc/program_name.h"
#include "platform/pc/thread_start.h"

namespace quillon {

namespace {

using Clock = std::chrono::steady_clock;

// About 50 frames a second: a door that redraws its status line on every key stays cheap.
constexpr auto frameInterval = std::chrono::milliseconds(20);
// How long the end of the run waits for a terminal that does not take its last frame.
constexpr int lastFrameWaitMs = 1000;

struct Console {
  int fd = -1;
  std::string path;
  std::string where;   // as the command line named it; empty when chosen
  dev_t terminal = 0;  // the real terminal behind `fd`
  bool held = false;   // open, but nothing drawn or read yet
  bool dark = false;   // held, and the end of the run shows nothing either
  termios original = {};
  bool suspended = false;  // a child program has the terminal
  bool broken = false;     // the terminal is gone (hung up): nothing more is sent
  TerminalCaps caps;
  ConsoleCharset charset;
  ConsoleView view;
  ConsolePainter painter;
  ConsoleFrame frame;
  ConsoleScreen screen;
  std::string unsent;  // the terminal was not ready for it yet
  Clock::time_point lastFrame;
  bool frameHeld = false;  // a change came too soon after lastFrame: the wait wakes for it
  KeyDecoder keys;         // the decoder each start of the key reader begins from
  std::thread reader;
  int stopPipe[2] = {-1, -1};
};

Console console;

// What a signal handler needs to put the terminal back.
std::atomic<int> rawFd{-1};
termios rawOriginal;
std::atomic<bool> outputCut{false};

// The release sequence for the frame on the terminal, kept where a signal handler can send
// it: the program's thread fills the buffer not in use, then switches over.
struct ReleaseBuffer {
  char bytes[512];
  size_t length = 0;
};
ReleaseBuffer releaseBuffers[2];
std::atomic<int> releaseInUse{0};

// Set by SIGWINCH; the next frame reads the terminal's size again and is drawn whole.
std::atomic<bool> resizePending{false};

bool registered = false;

// False, with errno, when the terminal refuses; it is then left as it was.
bool EnterRawMode() {
  termios raw = console.original;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  rawOriginal = console.original;
  if (tcsetattr(console.fd, TCSANOW, &raw) != 0) {
    const int error = errno;
    tcsetattr(console.fd, TCSANOW, &console.original);
    errno = error;
    return false;
  }
  rawFd.store(console.fd);
  return true;
}

// A console whose terminal cannot be put into raw mode is not drawn on: the door goes on
// without it.
void GiveUpRawMode() {
  std::fprintf(stderr,
               "%s%s: cannot enter raw mode: %s; running without the sysop's "
               "console\n",
               MessagePrefix().c_str(), console.path.c_str(), std::strerror(errno));
  StopConsole();
}

void LeaveRawMode() {
  rawFd.store(-1);
  tcsetattr(console.fd, TCSANOW, &console.original);
}

// Best effort: a terminal that takes nothing now gets nothing.
void WriteOnce(int fd, const char* bytes, size_t count) {
  while (write(fd, bytes, count) < 0 && errno == EINTR) {
  }
}

void RestoreInSignal() {
  int fd = rawFd.load();
  if (fd < 0) return;
  int savedErrno = errno;
  // CAN ends a sequence that a cut-off write left open.
  if (outputCut.load()) WriteOnce(fd, "\x18", 1);
  const ReleaseBuffer& release = releaseBuffers[releaseInUse.load()];
  WriteOnce(fd, release.bytes, release.length);
  tcsetattr(fd, TCSANOW, &rawOriginal);
  errno = savedErrno;
}

// Sends what is waiting; with `wait`, gives the terminal up to lastFrameWaitMs to take it.
void FlushOutput(bool wait) {
  auto deadline = Clock::now() + std::chrono::milliseconds(lastFrameWaitMs);
  size_t sent = 0;
  while (sent < console.unsent.size() && !console.broken) {
    ssize_t done = write(console.fd, console.unsent.data() + sent, console.unsent.size() - sent);
    if (done > 0) {
      sent += size_t(done);
      continue;
    }
    if (done < 0 && errno == EINTR) continue;
    if (done < 0 && errno == EAGAIN) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (!wait || left.count() <= 0) break;
      pollfd ready = {console.fd, POLLOUT, 0};
      poll(&ready, 1, int(left.count()));
      continue;
    }
    console.broken = true;
  }
  console.unsent.erase(0, sent);
  if (console.broken) console.unsent.clear();
  outputCut.store(!console.unsent.empty());
}

void Send(std::string_view bytes, bool wait) {
  if (console.broken) return;
  console.unsent.append(bytes);
  FlushOutput(wait);
}

void PublishRelease() {
  std::string bytes = ReleaseSequence(console.painter, console.caps);
  const ReleaseBuffer& current = releaseBuffers[releaseInUse.load()];
  if (std::string_view(current.bytes, current.length) == bytes) return;
  int next = 1 - releaseInUse.load();
  ReleaseBuffer& buffer = releaseBuffers[next];
  buffer.length = std::min(bytes.size(), sizeof buffer.bytes);
  std::memcpy(buffer.bytes, bytes.data(), buffer.length);
  releaseInUse.store(next);
}

void OnResize() { resizePending.store(true); }

// The terminal's size as it reports it, or as its terminfo entry gives it.
void ReadTerminalSize() {
  winsize size = {};
  int rows = 0, columns = 0;
  if (ioctl(console.fd, TIOCGWINSZ, &size) == 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  }
  ConsoleView view = MakeConsoleView(rows > 0 ? rows : console.caps.entryLines,
                                     columns > 0 ? columns : console.caps.entryColumns);
  view.top = console.view.top;
  view.left = console.view.left;
  console.view = view;
  console.painter.drawn = false;
}

bool Drawing() { return console.fd >= 0 && !console.suspended && !console.broken; }

void ConsoleRefresh(bool now) {
  if (!Drawing()) return;
  if (resizePending.exchange(false)) {
    ReadTerminalSize();
    now = true;
  }
  Clock::time_point start = Clock::now();
  if (!now && start - console.lastFrame < frameInterval) {
    // Held only when there is something new to show: a refresh that finds the last frame
    // still true must not wake the machine again.
    if (!console.frameHeld) console.frameHeld = FrameDiffers(console.frame);
    return;
  }
  console.frameHeld = false;
  // A terminal that has not taken the last frame yet gets the next one once it has. Nothing
  // is held for it: a terminal stopped by its user must not keep the machine awake.
  if (!console.unsent.empty()) {
    FlushOutput(now);
    if (!console.unsent.empty()) return;
  }
  console.lastFrame = start;
  CaptureFrame(console.frame);
  FollowCursor(console.view, console.frame);
  ComposeScreen(console.view, console.frame, console.screen);
  std::string out;
  PaintScreen(console.painter, console.caps, console.charset, console.screen, out);
  if (!out.empty()) Send(out, now);
  PublishRelease();
}

Clock::time_point ConsoleHeldFrameDue() {
  return console.frameHeld && Drawing() ? console.lastFrame + frameInterval
                                        : Clock::time_point::max();
}

void ConsoleBell() {
  if (Drawing()) Send("\a", false);
}

void ReadKeys(int fd, int stopFd, KeyDecoder decoder) {
  std::vector<BiosKey> keys;
  char bytes[256];
  for (;;) {
    pollfd ready[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    int count = poll(ready, 2, KeyWaitPending(decoder) ? escapeWaitMs : -1);
    if (count < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (ready[1].revents) return;
    if (count == 0) {
      EndKeyWait(decoder, keys);
    } else if (ready[0].revents & POLLIN) {
      ssize_t got = read(fd, bytes, sizeof bytes);
      if (got > 0) {
        DecodeKeyBytes(decoder, std::string_view(bytes, size_t(got)), keys);
      } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
        return;
      }
    } else if (ready[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      return;  // the terminal hung up
    }
    for (BiosKey key : keys) TypeKey(key.character, key.scanCode);
    keys.clear();
  }
}

// A console without its reader still shows the run; the sysop is told that it takes no keys.
void StartReader() {
  int error = pipe2(console.stopPipe, O_CLOEXEC) != 0 ? errno : 0;
  if (error == 0) {
    error = StartThread(console.reader, [fd = console.fd, stopFd = console.stopPipe[0],
                                         keys = console.keys] { ReadKeys(fd, stopFd, keys); });
    if (error != 0) {
      close(console.stopPipe[0]);
      close(console.stopPipe[1]);
    }
  }
  if (error == 0) return;
  console.stopPipe[0] = console.stopPipe[1] = -1;
  ReportHostProblem("start", "the console's key reader",
                    std::string(std::strerror(error)) + "; the console takes no keys");
}

void StopReader() {
  if (!console.reader.joinable()) return;
  WriteOnce(console.stopPipe[1], "", 1);
  console.reader.join();
  close(console.stopPipe[0]);
  close(console.stopPipe[1]);
  console.stopPipe[0] = console.stopPipe[1] = -1;
}

// The terminal to open for `where`; `required` when a failure must end the program.
bool ConsolePath(const std::string& where, std::string& path, bool& required) {
  if (where == "none") return false;
  if (where.empty()) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
    path = "/dev/tty";
    required = false;
  } else {
    path = where == "tty" ? "/dev/tty" : where;
    required = true;
  }
  return true;
}

// A description of its own: the console's is non-blocking, which a shell cannot read from.
int OpenConsoleForChild() {
  if (console.fd < 0) return -1;
  return open(console.path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
}

// From here on the console draws and reads keys.
void ActivateConsole() {
  console.held = false;
  console.dark = false;
  AddSignalRestore(RestoreInSignal);
  SetResizeHandler(OnResize);
  if (!EnterRawMode()) {
    console.suspended = true;  // nothing to restore, no reader to stop
    GiveUpRawMode();
    return;
  }
  StartReader();
  farSide.refreshDisplay = ConsoleRefresh;
  farSide.heldFrameDue = ConsoleHeldFrameDue;
  farSide.soundBell = ConsoleBell;
  farSide.childStarts = SuspendConsole;
  farSide.childEnded = ResumeConsole;
  farSide.openChildTerminal = OpenConsoleForChild;
  ConsoleRefresh(true);
}

// At power-off: a console still held shows the run's last frame, unless it is kept dark.
void EndConsole() {
  if (console.fd >= 0 && console.held && !console.dark) ActivateConsole();
  StopConsole();
}

}  // namespace

bool StartConsole(const std::string& where, dev_t lineTerminal, bool held) {
  StopConsole();
  std::string path;
  bool required = false;
  if (!ConsolePath(where, path, required)) return true;

  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (!required) return true;
    if (where == "tty")
      std::fprintf(stderr, "%s--console tty: no controlling terminal\n", MessagePrefix().c_str());
    else
      std::fprintf(stderr, "%s--console %s: %s\n", MessagePrefix().c_str(), where.c_str(),
                   std::strerror(errno));
    return false;
  }
  if (!isatty(fd) || tcgetattr(fd, &console.original) != 0) {
    close(fd);
    if (!required) return true;
    std::fprintf(stderr, "%s--console %s: not a terminal\n", MessagePrefix().c_str(),
                 where.c_str());
    return false;
  }
  const dev_t terminal = TerminalDevice(fd);
  if (lineTerminal != 0 && terminal == lineTerminal) {
    close(fd);
    if (!required) return true;
    std::fprintf(stderr, "%s--console %s: %s is the caller's terminal\n", MessagePrefix().c_str(),
                 where.c_str(), TerminalName(terminal).c_str());
    return false;
  }

  std::string problem;
  if (!LoadTerminalCaps(nullptr, console.caps, problem)) {
    close(fd);
    std::fprintf(stderr, "%s%s; running without the sysop's console\n", MessagePrefix().c_str(),
                 problem.c_str());
    return true;
  }

  console.fd = fd;
  console.path = path;
  console.where = required ? where : "";
  console.terminal = terminal;
  console.suspended = false;
  console.broken = false;
  console.charset = LocaleCharset();
  console.view = ConsoleView{};
  ReadTerminalSize();
  console.painter = ConsolePainter{};
  PublishRelease();
  console.unsent.clear();
  console.lastFrame = Clock::time_point{};
  console.frameHeld = false;
  console.keys = MakeKeyDecoder();
  AddTerminfoKeys(console.keys, fd);
  console.keys.highBytes = console.charset.typed;

  if (!registered) {
    registered = true;
    AddPowerOffRoutine(EndConsole);
    std::atexit(StopConsole);
  }
  console.held = true;
  console.dark = false;
  if (!held) ActivateConsole();
  return true;
}

void ReleaseConsole() {
  if (console.fd >= 0 && console.held) ActivateConsole();
}

void KeepConsoleDark() {
  if (console.held) console.dark = true;
}

bool ConsoleShows() { return console.fd >= 0 && !console.dark; }

bool StepAsideFor(dev_t lineTerminal) {
  if (console.fd < 0 || lineTerminal == 0 || console.terminal != lineTerminal) return true;
  if (!console.where.empty()) {
    std::fprintf(stderr, "%s--console %s: %s is the caller's terminal\n", MessagePrefix().c_str(),
                 console.where.c_str(), TerminalName(lineTerminal).c_str());
    return false;
  }
  StopConsole();
  return true;
}

void StopChosenConsole() {
  if (console.where.empty()) StopConsole();
}

dev_t ConsoleTerminal() { return console.fd >= 0 ? console.terminal : 0; }

void StopConsole() {
  if (console.fd < 0) return;
  if (console.held) {
    // Nothing was drawn, so there is nothing to put back.
    close(console.fd);
    console.fd = -1;
    console.held = console.dark = false;
    return;
  }
  farSide.refreshDisplay = nullptr;
  farSide.heldFrameDue = nullptr;
  farSide.soundBell = nullptr;
  farSide.childStarts = nullptr;
  farSide.childEnded = nullptr;
  farSide.openChildTerminal = nullptr;
  SuspendConsole();
  SetResizeHandler(nullptr);
  RemoveSignalRestore(RestoreInSignal);
  close(console.fd);
  console.fd = -1;
  console.unsent.clear();
  outputCut.store(false);
}

void SuspendConsole() {
  if (console.fd < 0 || console.suspended) return;
  ConsoleRefresh(true);
  StopReader();
  std::string out;
  PaintRelease(console.painter, console.caps, out);
  Send(out, true);
  PublishRelease();
  LeaveRawMode();
  console.suspended = true;
}

void ResumeConsole() {
  if (console.fd < 0 || !console.suspended) return;
  console.suspended = false;
  ReadTerminalSize();  // the child may have seen the terminal resized
  if (!EnterRawMode()) {
    console.suspended = true;
    GiveUpRawMode();
    return;
  }
  StartReader();
  ConsoleRefresh(true);
}

}  // namespace quillon
