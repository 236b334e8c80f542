/*
 * Runs the console against a pseudo-terminal whose master side the test reads and types on. SetUp
 * records the terminal's settings before StartConsole changes them, so tests can check that they
 * come back. Screen output is awaited with ReadUntil, and typed bytes are collected as BIOS keys
 * with TakeKeys. The tests at the end start the console on terminals it must refuse, or with no
 * display at all.
 */
#include "platform/host/console/console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/host/console/console_paint.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/pc/board.h"
#include "platform/pc/cpu.h"
#include "platform/pc/far_side.h"
#include "platform/pc/video_memory.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto patience = std::chrono::seconds(5);

bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The console on a pty whose master side the test holds, as a terminal emulator would.
class ConsoleTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    path = ptsname(master);
    // The test keeps its own descriptor on the terminal side, to inspect the settings and, in the
    // child program test, to read as a shell would.
    slave = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(slave, 0);
    ASSERT_EQ(tcgetattr(slave, &original), 0);
    // Without this a read on the master could block past the deadline.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    ASSERT_TRUE(StartConsole(path));
    // Waits for the first clear, so later searches begin after it.
    ASSERT_TRUE(ReadUntil("\x1b[2J"));
  }

  void TearDown() override {
    StopConsole();
    close(slave);
    close(master);
  }

  // Reads what the console sends until `wanted` turns up after the last one found.
  bool ReadUntil(std::string_view wanted) {
    auto deadline = Clock::now() + patience;
    for (;;) {
      size_t at = output.find(wanted, seen);
      if (at != std::string::npos) {
        // Moving past the match makes a second search for the same text wait for a new occurrence.
        seen = at + wanted.size();
        return true;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd ready = {master, POLLIN, 0};
      // A timeout or an interrupted poll goes round again, and the deadline check above ends the
      // loop.
      if (poll(&ready, 1, int(left.count())) <= 0) continue;
      char bytes[4096];
      ssize_t got = read(master, bytes, sizeof bytes);
      if (got > 0) output.append(bytes, size_t(got));
    }
  }

  // Returns fewer keys than asked for once the deadline passes, so a missing key shows up as a
  // failed comparison instead of a hang.
  std::vector<uint16_t> TakeKeys(size_t count) {
    std::vector<uint16_t> keys;
    auto deadline = Clock::now() + patience;
    while (keys.size() < count && Clock::now() < deadline) {
      uint16_t key;
      if (TakeKey(key)) keys.push_back(key);
      else GiveUpTimeSlice();
    }
    return keys;
  }

  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }

  // All three flags have to be off: line editing, echo and signal keys.
  bool Raw() {
    termios now;
    tcgetattr(slave, &now);
    return !(now.c_lflag & (ICANON | ECHO | ISIG));
  }

  bool Restored() {
    termios now;
    tcgetattr(slave, &now);
    return SameMode(now, original);
  }

  int master = -1, slave = -1;
  std::string path;
  termios original;
  std::string output;
  size_t seen = 0;
};

TEST_F(ConsoleTest, TakesTheTerminalAndGivesItBack) {
  EXPECT_TRUE(Raw());
  StopConsole();
  EXPECT_TRUE(ReadUntil(consoleReleaseSequence));
  EXPECT_TRUE(Restored());
  EXPECT_EQ(farSide.refreshDisplay, nullptr);
}

TEST_F(ConsoleTest, DrawsVideoMemoryWhenTheMachineRefreshes) {
  // Row 3, column 4 is expected as 4;5, and attribute 0x1E as bright yellow on blue.
  WriteVideoCell(0, 3, 4, {0x01, 0x1E});
  RefreshDisplay(true);
  EXPECT_TRUE(ReadUntil("\x1b[4;5H\x1b[93;44m\xe2\x98\xba\x1b[H"));
}

TEST_F(ConsoleTest, KeysBecomeBiosKeys) {
  // These are F10, Alt-X, Enter, Backspace and a UTF-8 e acute. The last has no scan code and
  // becomes 0x82, its code page 437 number.
  Type("\x1b[21~\x1bx\r\x7f\xc3\xa9");
  EXPECT_EQ(TakeKeys(5), (std::vector<uint16_t>{0x4400, 0x2D00, 0x1C0D, 0x0E08, 0x0082}));
  // A lone escape is typed separately, because with bytes right behind it, it would read as the
  // start of a sequence.
  Type("\x1b");
  EXPECT_EQ(TakeKeys(1), (std::vector<uint16_t>{0x011B}));
}

TEST_F(ConsoleTest, AChildProgramGetsTheTerminal) {
  ChildStarts();
  EXPECT_TRUE(ReadUntil(consoleReleaseSequence));
  EXPECT_TRUE(Restored());
  // What the sysop types now is the shell's, not the door's.
  Type("z\r");
  pollfd ready = {slave, POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 5000), 1);
  char typed[8] = {};
  // In the restored line mode the terminal turns the carriage return into a newline, so the read
  // gives two bytes.
  EXPECT_EQ(read(slave, typed, sizeof typed), 2);
  EXPECT_STREQ(typed, "z\n");
  EXPECT_FALSE(KeyWaiting());

  ChildEnded();
  EXPECT_TRUE(Raw());
  EXPECT_TRUE(ReadUntil("\x1b[2J"));
  Type("k");
  EXPECT_EQ(TakeKeys(1), (std::vector<uint16_t>{0x256B}));
}

TEST_F(ConsoleTest, BellRings) {
  SoundBell();
  EXPECT_TRUE(ReadUntil("\a"));
}

TEST(ConsoleStart, NamedTerminalsThatCannotBeUsed) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(StartConsole("/dev/null"));
  EXPECT_FALSE(StartConsole("/nonexistent/tty"));
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("--console /dev/null: not a terminal"), std::string::npos) << errors;
  EXPECT_NE(errors.find("--console /nonexistent/tty: No such file"), std::string::npos) << errors;
  EXPECT_EQ(farSide.refreshDisplay, nullptr);
}

TEST(ConsoleStart, TheCallersTerminalIsNeverTheConsole) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string path = ptsname(master);
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  testing::internal::CaptureStderr();
  // The second argument is the device number of this same terminal, so the match is made on the
  // device and not on the path.
  EXPECT_FALSE(StartConsole(path, status.st_rdev));
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("that terminal is the caller's line"), std::string::npos) << errors;
  EXPECT_EQ(farSide.refreshDisplay, nullptr);
  close(master);
}

TEST(ConsoleStart, NoneDrawsNothing) {
  EXPECT_TRUE(StartConsole("none"));
  EXPECT_EQ(farSide.refreshDisplay, nullptr);
  EXPECT_EQ(farSide.soundBell, nullptr);
}

TEST(ConsoleStartDeathTest, WithoutAControllingTerminal) {
  // This style runs the test program afresh for the child, so no state from earlier tests is
  // carried over.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto start = [](const char* where) {
    // A new session has no controlling terminal, even if the test was started from one.
    if (setsid() < 0) std::_Exit(9);
    // The exit code tells the outcomes apart: 2 for a refused start, 1 for a console that draws, 0
    // for a start without a display.
    std::_Exit(StartConsole(where) ? (farSide.refreshDisplay ? 1 : 0) : 2);
  };
  EXPECT_EXIT(start("tty"), testing::ExitedWithCode(2), "--console tty: no controlling terminal");
  EXPECT_EXIT(start(""), testing::ExitedWithCode(0), "");
}

}  // namespace
