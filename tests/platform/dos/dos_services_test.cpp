/*
 * Checks the DOS layer from a program's side: requests go in as register sets through Interrupt or
 * as direct function calls, and the answers, the clock, the child processes and the text on host
 * descriptors are compared with expected values. The fixture installs a new DOS before each test.
 * Much of what the tests touch belongs to the whole process, such as vectors, standard devices,
 * the SHELL variable and the file size limit, so several tests save a setting, change it and put
 * it back. Many run a table of cases, and in places a row relies on the state the row before it
 * left.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dos/dos.h"
#include "platform/pc/far_side.h"
#include "platform/pc/manual_clock.h"
#include "tests/temp_folder.h"

namespace quillon {

namespace {

class DosServices : public ::testing::Test {
 protected:
  // The vectors are cleared before the install, so a handler still hooked when a test stopped
  // early does not reach the next one.
  void SetUp() override {
    ClearVectors();
    InstallDos("CONFIG.CFG LOCAL", {{'C', "/"}});  // host paths are DOS paths on C:
  }
};

// Interrupt changes the registers in place and the whole set is returned, so a caller can look at
// carry, CX or DX as well as AX. BX and the DS:DX path cannot be set here; tests that need them
// fill their own Registers.
Registers Call(uint8_t number, uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
  Registers regs;
  regs.ax = ax;
  regs.cx = cx;
  regs.dx = dx;
  Interrupt(number, regs);
  return regs;
}

TEST_F(DosServices, AnswersPresenceChecks) {
  // Most answers change AL alone, so the function number stays in AH: 2B01h comes back as 2BFFh.
  // That DESQview check is a set-date call whose DH, 53h, is no month, and a DOS without DESQview
  // refuses it as a bad date. The version answer has the major number in AL and the minor in AH,
  // hence 0005h for 5.0.
  const struct {
    const char* name;
    uint8_t number;
    uint16_t ax, cx, dx;
    uint16_t answer;  // AX afterwards
  } cases[] = {
      {"version 5.0", dosFunctionInterrupt, 0x3000, 0, 0, 0x0005},
      {"DESQview check", dosFunctionInterrupt, 0x2B01, 0x4445, 0x5351, 0x2BFF},
      {"DESQview video buffer", dosFunctionInterrupt, 0x2B04, 0x4445, 0x5351, 0x2BFF},
      {"SHARE present", multiplexInterrupt, 0x1000, 0, 0, 0x10FF},
      {"nobody else on 2Fh", multiplexInterrupt, 0x1600, 0, 0, 0x1600},
      {"critical error fails", criticalErrorInterrupt, 0x0600, 0, 0, 0x0603},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Call(c.number, c.ax, c.cx, c.dx).ax, c.answer);
  }
  EXPECT_EQ(CommandTail(), "CONFIG.CFG LOCAL");
}

TEST_F(DosServices, StandardDevicesLeadWhereTheHostSays) {
  int pipeEnds[2];
  // Non-blocking, because the second pass expects an empty pipe: read then returns -1 at once
  // instead of waiting, and the clamp to 0 below makes that an empty string.
  ASSERT_EQ(pipe2(pipeEnds, O_NONBLOCK), 0);
  const std::string text = "Error -2 opening comm port\r\nits cause\n";
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown);
    SetStandardDevices(!shown, shown ? pipeEnds[1] : -1);
    EXPECT_EQ(DosKeyboardAttached(), !shown);
    uint16_t done = 0;
    // The write succeeds and counts the program's own bytes, carriage returns included, whether
    // the text is shown with a prefix on each line or dropped.
    EXPECT_EQ(DosWrite(standardError, text.data(), uint16_t(text.size()), done), dosOk);
    EXPECT_EQ(done, text.size());
    char got[256];
    const ssize_t count = read(pipeEnds[0], got, sizeof got);
    EXPECT_EQ(std::string(got, size_t(std::max<ssize_t>(count, 0))),
              shown ? "quillon: Error -2 opening comm port\nquillon: its cause\n" : "");
  }
  // The devices let go of the pipe before its ends are closed, so no later write goes to a
  // descriptor number that may have been reused.
  SetStandardDevices(true, -1);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

TEST_F(DosServices, RunLogLinesCarryTheTimeAndTheProcess) {
  EXPECT_FALSE(DosRunLogKept());
  const TempFolder folder("quillon-log");
  const std::string path = folder / "run.log";
  std::string problem;
  ASSERT_TRUE(OpenRunLog(path, problem)) << problem;
  EXPECT_TRUE(DosRunLogKept());
  DosLogLine("start: node 1");
  // A line break inside the text becomes a space, which keeps one call to one stamped line.
  DosLogLine("two\nlines");
  LogLineFromSignal("end: by signal 3");
  // Read back while the log is still open, so each line must have reached the file by the time its
  // call returned.
  std::ifstream log(path);
  std::stringstream all;
  all << log.rdbuf();
  const std::string stamp = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} \\[" +
                            std::to_string(getpid()) + "\\] ";
  // MatchesRegex has to match the whole text, so an extra line or a missing stamp fails too.
  EXPECT_THAT(all.str(), testing::MatchesRegex(stamp + "start: node 1\n" + stamp + "two lines\n" +
                                               stamp + "end: by signal 3\n"));
  std::time_t now = std::time(nullptr);
  char today[11];
  std::strftime(today, sizeof today, "%Y-%m-%d", std::localtime(&now));
  // The stamp opens with the local date, ten characters long.
  EXPECT_EQ(all.str().substr(0, 10), today);
}

// A log that stops taking lines says so once, on standard error when that is free.
TEST_F(DosServices, ARunLogThatCannotBeWrittenSaysSoOnce) {
  const TempFolder folder("quillon-log");
  const std::string path = folder / "run.log";
  int pipeEnds[2];
  ASSERT_EQ(pipe2(pipeEnds, O_NONBLOCK), 0);
  SetStandardDevices(false, pipeEnds[1]);
  rlimit sizeLimit{};
  getrlimit(RLIMIT_FSIZE, &sizeLimit);
  // The soft limit in force at the start, whatever its value; it is put back after each case.
  const rlim_t unlimited = sizeLimit.rlim_cur;
  const struct {
    const char* name;
    void (*stopTakingLines)(const std::string& path);
    std::string reason;
  } cases[] = {
      // A file size limit fails the write as a full disk does, without filling one.
      {"full",
       [](const std::string&) {
         // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it
         // lets the write fail with an error whose text is the reason expected below.
         signal(SIGXFSZ, SIG_IGN);
         rlimit limit{};
         getrlimit(RLIMIT_FSIZE, &limit);
         // Only the soft limit drops. The hard limit stays, since a process without privileges
         // could not raise that again.
         limit.rlim_cur = 0;
         setrlimit(RLIMIT_FSIZE, &limit);
       },
       "File too large"},
      {"removed", [](const std::string& log) { std::filesystem::remove(log); }, "it was removed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path);
    std::string problem;
    ASSERT_TRUE(OpenRunLog(path, problem)) << problem;
    c.stopTakingLines(path);
    // Three lines are lost but one message is expected: the first failure reports, the later ones
    // stay silent.
    for (const char* line : {"start: node 1", "warning: one", "end: normal"}) DosLogLine(line);
    // The limit covers every file this process writes, so it is lifted before the checks below can
    // print anything.
    sizeLimit.rlim_cur = unlimited;
    setrlimit(RLIMIT_FSIZE, &sizeLimit);
    signal(SIGXFSZ, SIG_DFL);
    char got[512];
    const ssize_t count = read(pipeEnds[0], got, sizeof got);
    EXPECT_EQ(std::string(got, size_t(std::max<ssize_t>(count, 0))),
              "quillon: cannot write the run log " + path + ": " + c.reason +
                  "; its lines from now on are lost\n");
  }
  SetStandardDevices(true, -1);
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

TEST_F(DosServices, SharingRetrySetting) {
  uint16_t retries, delay;
  GetSharingRetries(retries, delay);
  EXPECT_EQ(retries, 3);
  EXPECT_EQ(delay, 1);
  // CX carries the delay and DX the number of retries, so 2 and 5 here are read back as delay 2
  // and retries 5.
  EXPECT_FALSE(Call(dosFunctionInterrupt, 0x440B, 2, 5).carry);
  GetSharingRetries(retries, delay);
  EXPECT_EQ(retries, 5);
  EXPECT_EQ(delay, 2);
}

int ignoredErrors = 0;
void IgnoreCriticalError(Registers& regs) {
  ++ignoredErrors;
  // The handler's answer goes back in AL; AH is left as it was.
  SetLow(regs.ax, criticalIgnore);
}

TEST_F(DosServices, CriticalErrorHandlerSwapsAroundAnOpen) {
  const InterruptHandler previous = DosGetVector(criticalErrorInterrupt);
  ASSERT_NE(previous, nullptr);
  DosSetVector(criticalErrorInterrupt, IgnoreCriticalError);
  EXPECT_EQ(GetVector(criticalErrorInterrupt), IgnoreCriticalError);

  // The directory itself is missing, so the answer is path not found. It comes through carry and
  // AX, without a critical error being raised.
  Registers open;
  open.ax = Word(dosOpenFile, openRead | shareDenyNone);
  open.dsDx = "/nonexistent/quillon/FILE.DAT";
  Interrupt(dosFunctionInterrupt, open);
  EXPECT_TRUE(open.carry);
  EXPECT_EQ(open.ax, dosPathNotFound);

  // AX holds the error code of the failed open, so the function and mode must be loaded again
  // before the registers are reused.
  open.ax = Word(dosOpenFile, openRead | shareDenyNone);
  open.dsDx = "/etc/passwd";  // any regular file
  Interrupt(dosFunctionInterrupt, open);
  ASSERT_FALSE(open.carry);
  Registers close;
  close.ax = Word(dosCloseFile, 0);
  // Open returns the handle in AX, while close expects it in BX.
  close.bx = open.ax;
  Interrupt(dosFunctionInterrupt, close);
  EXPECT_FALSE(close.carry);

  DosSetVector(criticalErrorInterrupt, previous);
  EXPECT_EQ(DosGetVector(criticalErrorInterrupt), previous);
  EXPECT_EQ(ignoredErrors, 0);  // nothing here was a disk failure
}

void FirstEndRoutine() { std::fputs("[first]", stderr); }
void SecondEndRoutine() { std::fputs("[second]", stderr); }

TEST_F(DosServices, TerminateRunsEndRoutinesThenExits) {
  // The exit code comes from AL where the call takes one: 4C2Ah ends with 2Ah, which is 42. INT
  // 20h and function 00h take none and end with 0.
  const struct {
    const char* name;
    void (*end)();
    int code;
  } cases[] = {
      {"DosTerminate", [] { DosTerminate(7); }, 7},
      {"INT 21h 4Ch", [] { Call(dosFunctionInterrupt, 0x4C2A); }, 42},
      {"INT 21h 00h", [] { Call(dosFunctionInterrupt, 0x0000); }, 0},
      {"INT 20h", [] { Call(dosTerminateInterrupt, 0); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The block runs in a child process, so neither the exit nor the added routines reach the test
    // itself or the next case. The routines run last added first, and the anchored pattern fails
    // if the end call comes back and "[returned]" is printed.
    EXPECT_EXIT(
        {
          AddEndRoutine(FirstEndRoutine);
          AddEndRoutine(SecondEndRoutine);
          c.end();
          std::fputs("[returned]", stderr);
        },
        ::testing::ExitedWithCode(c.code), "^\\[second\\]\\[first\\]$");
  }
}

InterruptHandler chainedDos = nullptr;
int terminatesSeen = 0;
// Counts the terminate calls and passes every call on to the saved handler, so DOS goes on working
// while hooked.
void CountTerminates(Registers& regs) {
  if (High(regs.ax) == dosExit) ++terminatesSeen;
  CallHandler(chainedDos, regs);
}
int childStarts = 0, childEnds = 0;

TEST_F(DosServices, ChildEndReachesHookAndReturnsToExec) {
  // Pins the interpreter to a known shell, as the table's tails are shell commands.
  setenv("SHELL", "/bin/sh", 1);
  // Saved before the hook goes in; taken afterwards, it would be the hook itself, which would then
  // call itself without end.
  chainedDos = DosGetVector(dosFunctionInterrupt);
  DosSetVector(dosFunctionInterrupt, CountTerminates);
  farSide.childStarts = [] { ++childStarts; };
  farSide.childEnded = [] { ++childEnds; };
  // A child that ran shows up as one terminate call at the hook. A child killed by a signal gives
  // 128 plus the signal number, so TERM gives 143. The order of rows matters: the last program is
  // never started, and its code 1 is the one left by the row above it.
  const struct {
    std::string program;
    const char* tail;
    uint16_t error;
    int terminates;
    uint8_t code;
  } cases[] = {
      {CommandInterpreter(), "true", dosOk, 1, 0},
      {CommandInterpreter(), "exit 3", dosOk, 1, 3},
      {CommandInterpreter(), "kill -TERM $$", dosOk, 1, 128 + 15},
      {"/usr/bin/test", "3 -eq 4", dosOk, 1, 1},  // not the interpreter: the tail's words
      {"/nonexistent/quillon/prog", "", dosFileNotFound, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    terminatesSeen = childStarts = childEnds = 0;
    EXPECT_EQ(DosExec(c.program, c.tail), c.error);
    EXPECT_EQ(terminatesSeen, c.terminates);
    // Compared with each other rather than with a number, so the check also holds for the program
    // that cannot be started.
    EXPECT_EQ(childStarts, childEnds);
    EXPECT_EQ(DosChildExitCode(), c.code);  // a failed exec keeps the last child's code
  }
  // farSide outlives the test, so its hooks are taken out along with the vector.
  farSide.childStarts = farSide.childEnded = nullptr;
  DosSetVector(dosFunctionInterrupt, chainedDos);
}

TEST_F(DosServices, CommandInterpreterFromShell) {
  // SHELL counts only when it names an executable file; otherwise /bin/sh is used. A directory
  // such as /tmp has execute permission too, so permission alone does not decide it.
  const struct {
    const char* shell;
    const char* interpreter;
  } cases[] = {
      {"/usr/bin/env", "/usr/bin/env"},
      {"/etc/passwd", "/bin/sh"},  // not executable
      {"/tmp", "/bin/sh"},         // not a file
      {"", "/bin/sh"},
      {nullptr, "/bin/sh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shell ? c.shell : "unset");
    if (c.shell) {
      setenv("SHELL", c.shell, 1);
    } else {
      unsetenv("SHELL");
    }
    EXPECT_EQ(CommandInterpreter(), c.interpreter);
  }
}

// Seconds from the host's present time to local midnight at the start of the given day, with a
// fraction, and negative for a past day. Added to the host's time as a clock offset, it lands on
// that midnight. A tm counts years from 1900 and months from 0, and tm_isdst of -1 leaves summer
// time to mktime.
double SecondsUntil(int year, int month, int day) {
  std::tm midnight{};
  midnight.tm_year = year - 1900;
  midnight.tm_mon = month - 1;
  midnight.tm_mday = day;
  midnight.tm_isdst = -1;
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  return double(std::mktime(&midnight)) - now;
}

TEST_F(DosServices, ClockOffsetCrossesMidnight) {
  ManualClock clock;
  EXPECT_THAT(TimeOfDayText(), ::testing::MatchesRegex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]"));
  // Held 0.3 s before midnight while it is read, then let go.
  SetClockOffset(SecondsUntil(2030, 1, 1) - 0.3);
  // With the rate at 0 the readings below all see one instant, about 23:59:59.7. The texts drop
  // the fraction, while TimeOfDaySeconds keeps it and gives about 86399.7.
  SetClockRate(0);
  EXPECT_EQ(DateText(), "12-31-2029");
  EXPECT_EQ(TimeOfDayText(), "23:59:59");
  // The same instant in UTC, however far the time zone is from it.
  std::tm lastSecond{};
  lastSecond.tm_year = 2029 - 1900;
  lastSecond.tm_mon = 11;
  lastSecond.tm_mday = 31;
  lastSecond.tm_hour = 23;
  lastSecond.tm_min = 59;
  lastSecond.tm_sec = 59;
  lastSecond.tm_isdst = -1;
  const std::time_t whole = std::mktime(&lastSecond);
  std::tm utc{};
  gmtime_r(&whole, &utc);
  char expected[32];
  std::strftime(expected, sizeof expected, "%Y-%m-%dT%H:%M:%SZ", &utc);
  EXPECT_EQ(UtcTimeText(), expected);
  EXPECT_GE(TimeOfDaySeconds(), 86399.5);
  EXPECT_EQ(DayOfWeek(), 1);  // Monday
  Registers time = Call(dosFunctionInterrupt, Word(dosGetTime, 0));
  // Hours are in CH and minutes in CL; seconds are in DH.
  EXPECT_EQ(time.cx, Word(23, 59));
  EXPECT_EQ(High(time.dx), 59);

  SetClockRate(1);
  // From 0.3 s before midnight, half a second leads to about 0.2 s into the new year, so the date
  // and the weekday must both have moved on.
  clock.Advance(std::chrono::milliseconds(500));
  EXPECT_LT(TimeOfDaySeconds(), 1.0);
  EXPECT_EQ(DateText(), "01-01-2030");
  EXPECT_EQ(DayOfWeek(), 2);
  Registers date = Call(dosFunctionInterrupt, Word(dosGetDate, 0));
  EXPECT_EQ(date.cx, 2030);
  // Month in DH and day in DL, with the weekday in AL counted from Sunday as 0, so 2 is Tuesday.
  EXPECT_EQ(date.dx, Word(1, 1));
  EXPECT_EQ(Low(date.ax), 2);
}

TEST_F(DosServices, AFasterClockGoesOnFromWhereItStands) {
  ManualClock clock;
  // Sets the clock to about 23:00, which leaves room to add a minute without passing midnight.
  SetClockOffset(SecondsUntil(2030, 1, 1) - 3600);
  const double before = TimeOfDaySeconds();
  SetClockRate(1000);
  // A new rate applies from the present reading on; it must not multiply the time that has already
  // passed.
  EXPECT_NEAR(TimeOfDaySeconds(), before, 1.0);
  clock.Advance(std::chrono::milliseconds(60));
  // 60 ms at a rate of 1000 is 60 s on the DOS clock.
  EXPECT_NEAR(TimeOfDaySeconds(), before + 60, 0.05);
  InstallDos("", {});
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const double hostTimeOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  // Adding a day before the remainder keeps the difference small across midnight: 0.4 s against a
  // host reading of 86399 s gives 1.4, not -86398.6.
  EXPECT_NEAR(std::fmod(TimeOfDaySeconds() - hostTimeOfDay + 86400, 86400), 0, 2)
      << "a new DOS has the host's time and pace again";
}

// Past 2038, where a 32-bit time_t ends: the dates a door shows and writes into drop files.
TEST_F(DosServices, TheClockGoesOnPast2038) {
  const struct {
    uint16_t year;
    uint8_t month, day;
    const char* date;
  } cases[] = {
      {2038, 1, 20, "01-20-2038"},
      {2040, 2, 29, "02-29-2040"},
      {2099, 12, 31, "12-31-2099"},
  };
  for (const auto& c : cases) {
    // Noon keeps the date well away from midnight, and the extra half second keeps rounding from
    // showing 11:59:59.
    SetClockOffset(SecondsUntil(c.year, c.month, c.day) + 12 * 3600 + 0.5);
    SetClockRate(0);
    EXPECT_EQ(DateText(), c.date);
    EXPECT_EQ(TimeOfDayText(), "12:00:00") << c.date;
    Registers date = Call(dosFunctionInterrupt, Word(dosGetDate, 0));
    EXPECT_EQ(date.cx, c.year);
    EXPECT_EQ(date.dx, Word(c.month, c.day));
    EXPECT_EQ(UtcTimeText().substr(0, 4), std::to_string(c.year)) << c.date;
  }
  SetClockRate(1);
}

TEST_F(DosServices, SetDateMovesOnlyTheDosClock) {
  // The refused rows are a leap day in a common year, a year before 1980, where DOS dates begin,
  // and a thirteenth month. Each must leave the date as it was.
  const struct {
    uint16_t year;
    uint8_t month, day;
    uint8_t answer;
    const char* date;  // afterwards, when set
  } cases[] = {
      {2030, 2, 29, 0xFF, nullptr},
      {1979, 12, 31, 0xFF, nullptr},
      {2030, 13, 1, 0xFF, nullptr},
      {2032, 2, 29, 0x00, "02-29-2032"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    const std::string before = DateText();
    const std::string timeBefore = TimeOfDayText();
    EXPECT_EQ(Low(Call(dosFunctionInterrupt, Word(dosSetDate, 0), c.year, Word(c.month, c.day)).ax),
              c.answer);
    EXPECT_EQ(DateText(), c.date ? c.date : before);
    if (c.date) {
      // Setting the date keeps the time of day. Seconds are left out, as the clock runs on between
      // the two readings.
      EXPECT_EQ(TimeOfDayText().substr(0, 5), timeBefore.substr(0, 5));
    }
  }
}

}  // namespace

}  // namespace quillon
