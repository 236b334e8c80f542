/*
 * Raises signals in child processes and checks how those end and whether the restore callback
 * wrote its line to stderr. Raise installs the handlers, registers the callbacks, signals itself
 * and, if it survives, exits with 100 plus the hang-ups counted. So 100 means ignored, 101 one
 * hang-up handled, and 128 plus the number a hang-up that ended the process, 143 for SIGTERM.
 */
#include "platform/host/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace quillon {

namespace {

void SayRestored() {
  // This can run inside a signal handler, where POSIX allows write and _Exit but not printf.
  constexpr char text[] = "terminal restored\n";
  if (write(STDERR_FILENO, text, sizeof text - 1) < 0) std::_Exit(9);
}

volatile sig_atomic_t hangups = 0;
void CountHangup() { hangups = hangups + 1; }

[[noreturn]] void Raise(int signalNumber, void (*hangup)()) {
  InstallSignalHandlers();
  AddSignalRestore(SayRestored);
  SetHangupHandler(hangup);
  raise(signalNumber);
  std::_Exit(100 + hangups);
}

class SignalsDeathTest : public testing::Test {
 protected:
  // The threadsafe style starts the test program anew for the child, so no handler or count
  // carries over.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

constexpr int hangupSignals[] = {SIGTERM, SIGHUP, SIGINT};

TEST_F(SignalsDeathTest, HangupsEndWithTheirNumberAfterTheRestore) {
  for (int signalNumber : hangupSignals) {
    EXPECT_EXIT(Raise(signalNumber, nullptr), testing::ExitedWithCode(128 + signalNumber),
                "terminal restored");
  }
}

TEST_F(SignalsDeathTest, AHangupHandlerKeepsTheProgramRunning) {
  for (int signalNumber : hangupSignals) {
    // The pattern matches empty stderr: the terminal must not be restored while the program goes
    // on.
    EXPECT_EXIT(Raise(signalNumber, CountHangup), testing::ExitedWithCode(101), "^$");
  }
}

TEST_F(SignalsDeathTest, AProgramThatDoesNotEndAfterAHangupIsEndedBeforeTheBbsKillsIt) {
  auto hangUpAndHang = [] {
    InstallSignalHandlers();
    AddSignalRestore(SayRestored);
    SetHangupHandler(CountHangup);
    raise(SIGHUP);
    // Nothing here ends the loop, so the expected exit code 129 has to come from what
    // InstallSignalHandlers set up.
    for (;;) pause();
  };
  EXPECT_EXIT(hangUpAndHang(), testing::ExitedWithCode(128 + SIGHUP), "terminal restored");
}

TEST_F(SignalsDeathTest, CrashesRestoreThenDieOfTheSignal) {
  EXPECT_EXIT(Raise(SIGSEGV, nullptr), testing::KilledBySignal(SIGSEGV), "terminal restored");
  EXPECT_EXIT(Raise(SIGABRT, nullptr), testing::KilledBySignal(SIGABRT), "terminal restored");
  EXPECT_EXIT(Raise(SIGQUIT, nullptr), testing::KilledBySignal(SIGQUIT), "terminal restored");
}

// Whatever else a BBS or a sysop sends that would end the process by default ends it the same
// way, with the terminal back; an alarm with no hang-up before it too.
TEST_F(SignalsDeathTest, OtherEndingSignalsRestoreThenDieOfTheSignal) {
  for (int signalNumber : {SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGALRM}) {
    SCOPED_TRACE(signalNumber);
    EXPECT_EXIT(Raise(signalNumber, CountHangup), testing::KilledBySignal(signalNumber),
                "terminal restored");
  }
}

TEST_F(SignalsDeathTest, BrokenPipeIsIgnored) {
  EXPECT_EXIT(Raise(SIGPIPE, nullptr), testing::ExitedWithCode(100), "^$");
}

}  // namespace

}  // namespace quillon
