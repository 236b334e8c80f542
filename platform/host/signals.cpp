#include "platform/host/signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/pc/program_name.h"

namespace quillon {

namespace {

using Routine = void (*)();

constexpr int maxRestores = 8;
std::atomic<Routine> restores[maxRestores];
std::atomic<Routine> hangupHandler{nullptr};
std::atomic<int> hangupSignal{0};
std::atomic<Routine> resizeHandler{nullptr};

// A BBS kills a door that has not ended a few seconds after SIGHUP or SIGTERM (SIGKILL, which
// nobody can catch); ending a little before that still gives the terminals back.
constexpr unsigned hangupGraceSeconds = 4;

// The crashes, and every other signal whose default action ends the process: the terminals
// must be put back whatever ends it.
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT,   SIGQUIT,
                                SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGSYS};
// SIGINT too: a BBS (or a sysop at its prompt) that interrupts a door means the call is over.
constexpr int hangupSignals[] = {SIGTERM, SIGHUP, SIGINT};

void Install(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  if (sigaction(signalNumber, &action, nullptr) != 0) {
    // Only a signal number the system lacks is refused; the run goes on without its handler.
    std::fprintf(stderr, "%scannot handle signal %d: %s\n", MessagePrefix().c_str(), signalNumber,
                 std::strerror(errno));
  }
}

void RunRestores() {
  for (int i = maxRestores - 1; i >= 0; --i)
    if (Routine restore = restores[i].load()) restore();
}

// "TEXT N" into `out`, with async-signal-safe means only.
void Numbered(char* out, size_t room, const char* text, int number) {
  size_t at = 0;
  while (*text != '\0' && at + 4 < room) out[at++] = *text++;
  char digits[4];
  int count = 0;
  do digits[count++] = char('0' + number % 10);
  while ((number /= 10) > 0 && count < 4);
  while (count > 0 && at + 1 < room) out[at++] = digits[--count];
  out[at] = '\0';
}

// The run log learns how the program ended, since no exit sequence will tell it; the exit code
// only when there is one (a signal raised again ends the process without).
void LogSignalEnd(const char* how, int signalNumber, int exitCode = -1) {
  char line[80];
  Numbered(line, sizeof line, how, signalNumber);
  LogLineFromSignal(line);
  if (exitCode < 0) return;
  Numbered(line, sizeof line, "exit code ", exitCode);
  LogLineFromSignal(line);
}

void OnFatalSignal(int signalNumber) {
  RunRestores();
  LogSignalEnd("end: by signal ", signalNumber);
  // SA_RESETHAND has put the default action back; the signal is blocked while this runs, so
  // it takes effect on return (a fault simply happens again).
  raise(signalNumber);
}

void OnHangupSignal(int signalNumber) {
  if (Routine handler = hangupHandler.load()) {
    int none = 0;
    if (hangupSignal.compare_exchange_strong(none, signalNumber)) alarm(hangupGraceSeconds);
    handler();
    return;
  }
  RunRestores();
  LogSignalEnd("end: by signal ", signalNumber, 128 + signalNumber);
  _exit(128 + signalNumber);
}

void OnGraceExpired(int signalNumber) {
  if (hangupSignal.load() == 0) {
    // Not the grace period's alarm: one sent from outside, which ends the process as it
    // would without the handler.
    Install(signalNumber, SIG_DFL, 0);
    OnFatalSignal(signalNumber);
    return;
  }
  RunRestores();
  LogSignalEnd("end: still running after the hang-up by signal ", hangupSignal.load(),
               128 + hangupSignal.load());
  _exit(128 + hangupSignal.load());
}

// Caught rather than ignored, so that a child program (the sysop's shell) starts with the
// default action again: exec keeps an ignored signal ignored.
void OnBrokenPipe(int) {}

void OnResize(int) {
  int savedErrno = errno;
  if (Routine handler = resizeHandler.load()) handler();
  errno = savedErrno;
}

}  // namespace

void InstallSignalHandlers() {
  for (int signalNumber : fatalSignals) Install(signalNumber, OnFatalSignal, int(SA_RESETHAND));
  for (int signalNumber : hangupSignals) Install(signalNumber, OnHangupSignal, SA_RESTART);
  Install(SIGALRM, OnGraceExpired, SA_RESTART);
  Install(SIGPIPE, OnBrokenPipe, SA_RESTART);
}

void AddSignalRestore(Routine restore) {
  for (auto& slot : restores) {
    Routine empty = nullptr;
    if (slot.compare_exchange_strong(empty, restore)) return;
  }
}

void RemoveSignalRestore(Routine restore) {
  for (auto& slot : restores) {
    Routine wanted = restore;
    slot.compare_exchange_strong(wanted, nullptr);
  }
}

void SetHangupHandler(Routine handler) { hangupHandler.store(handler); }

void SetResizeHandler(Routine handler) {
  resizeHandler.store(handler);
  Install(SIGWINCH, handler ? OnResize : SIG_DFL, SA_RESTART);
}

}  // namespace quillon
