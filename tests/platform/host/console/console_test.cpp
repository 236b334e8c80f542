#include "platform/host/console/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/pc/bios_keyboard.h"
#include "platform/pc/board.h"
#include "platform/pc/cpu.h"
#include "platform/pc/far_side.h"
#include "platform/pc/timer_tick.h"
#include "platform/pc/video_memory.h"

namespace quillon {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto patience = std::chrono::seconds(5);

// xterm's release on a terminal taller than the page: attributes off, cursor below the page.
constexpr char release[] = "\x1b(B\x1b[m\x1b[26;1H\x1b[?12l\x1b[?25h";

void SetSize(int fd, int rows, int columns) {
  winsize size = {};
  size.ws_row = uint16_t(rows);
  size.ws_col = uint16_t(columns);
  ioctl(fd, TIOCSWINSZ, &size);
}

// A pty: the master side held as a terminal emulator holds it, the slave's path to open.
struct Pty {
  int master = -1;
  std::string path;
  Pty() {
    // The slave can be opened only after grantpt and unlockpt. If a step fails `path` stays empty,
    // which the fixture checks.
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    path = ptsname(master);
  }
  ~Pty() {
    if (master >= 0) close(master);
  }
};

bool SameMode(const termios& a, const termios& b) {
  // Compares member by member, as termios may hold padding, which a memcmp of the whole struct
  // would read too.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The console on a pty whose master side the test holds, as a terminal emulator would.
class ConsoleTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    ResetMachine();
    master = pty.master;
    path = pty.path;
    ASSERT_FALSE(path.empty());
    // The test's own descriptor on the slave outlives the console's, so the mode can still be read
    // after StopConsole; the mode belongs to the terminal and not to one descriptor.
    slave = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(slave, 0);
    SetSize(slave, 30, 80);
    ASSERT_EQ(tcgetattr(slave, &original), 0);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    ASSERT_TRUE(StartConsole(path));
    // Waits for the first frame's clear and moves `seen` past it, so later searches start after
    // it.
    ASSERT_TRUE(ReadUntil("\x1b[2J"));
  }

  void TearDown() override {
    StopConsole();
    close(slave);
    StartTimerTick();  // a test may have stopped it
  }

  // Reads what the console sends until `wanted` turns up after the last one found.
  bool ReadUntil(std::string_view wanted) {
    auto deadline = Clock::now() + patience;
    for (;;) {
      size_t at = output.find(wanted, seen);
      if (at != std::string::npos) {
        seen = at + wanted.size();
        return true;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd ready = {master, POLLIN, 0};
      // A timeout or an interrupted poll goes round again, and the deadline above decides. What
      // was read is kept in `output`, so a string split between two reads is still found.
      if (poll(&ready, 1, int(left.count())) <= 0) continue;
      char bytes[4096];
      ssize_t got = read(master, bytes, sizeof bytes);
      if (got > 0) output.append(bytes, size_t(got));
    }
  }

  std::vector<uint16_t> TakeKeys(size_t count) {
    std::vector<uint16_t> keys;
    auto deadline = Clock::now() + patience;
    // On timeout the list comes back short, so the comparison fails instead of the test hanging.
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

  Pty pty;
  int master = -1, slave = -1;
  std::string path;
  termios original;
  std::string output;
  size_t seen = 0;
};

TEST_F(ConsoleTest, TakesTheTerminalAndGivesItBack) {
  EXPECT_TRUE(Raw());
  StopConsole();
  EXPECT_TRUE(ReadUntil(release));
  EXPECT_TRUE(Restored());
  EXPECT_EQ(farSide.refreshDisplay, nullptr);
}

TEST_F(ConsoleTest, AResizeRepaintsTheWholeFrame) {
  WriteVideoCell(0, 24, 40, {'S', 0x1F});
  RefreshDisplay(true);
  ASSERT_TRUE(ReadUntil("S"));
  SetSize(slave, 24, 80);
  // Raised by hand, so the test does not depend on this pty being the controlling terminal, whose
  // foreground processes the kernel would signal.
  raise(SIGWINCH);
  RefreshDisplay(false);
  // The page's last row now sits on the terminal's last row, under the notice.
  EXPECT_TRUE(ReadUntil("\x1b[H\x1b[2J"));
  EXPECT_TRUE(ReadUntil("Terminal smaller than 80x25"));
  EXPECT_TRUE(ReadUntil("S"));
  StopConsole();
  // On 24 rows the pinned rows are 23 and 24, counted from 1; both are erased, and with no text
  // above them the cursor goes to the top.
  EXPECT_TRUE(ReadUntil("\x1b[23;1H\x1b[K\x1b[24;1H\x1b[K\x1b[1;1H"));
}

TEST_F(ConsoleTest, DrawsVideoMemoryWhenTheMachineRefreshes) {
  WriteVideoCell(0, 3, 4, {0x01, 0x1E});
  RefreshDisplay(true);
  EXPECT_TRUE(ReadUntil("\x1b[4;5H\x1b[93;44m\xe2\x98\xba\x1b[H"));
}

// A frame asked for within 20 ms of the last is held, not dropped: the next wait wakes for it
// and draws it though nothing else happens; once it is drawn the console asks for no wake-up.
TEST_F(ConsoleTest, AFrameHeldBackIsDrawnByTheNextWait) {
  StopTimerTick();  // nothing else to wake the wait
  EXPECT_EQ(HeldFrameDue(), Clock::time_point::max()) << "nothing held";
  WriteVideoCell(0, 3, 4, {'A', 0x07});
  RefreshDisplay(true);
  WriteVideoCell(0, 3, 4, {'B', 0x07});
  RefreshDisplay(false);
  const bool held = HeldFrameDue() != Clock::time_point::max();
  ASSERT_TRUE(ReadUntil("\x1b[4;5HA"));
  // Only a machine slowed to a crawl draws it at once; either way it comes now.
  if (held) GiveUpTimeSlice();
  EXPECT_TRUE(ReadUntil("\x1b[4;5HB")) << output;
  EXPECT_EQ(HeldFrameDue(), Clock::time_point::max()) << "nothing held once drawn";
  // A wait's own refresh right after that frame finds nothing new: no wake-up for it.
  RefreshDisplay(false);
  EXPECT_EQ(HeldFrameDue(), Clock::time_point::max()) << "held with nothing to show";
}

TEST_F(ConsoleTest, TheLocalesCharset) {
  // The charset is chosen at the start, so the console has to be started again under the new
  // locale.
  StopConsole();
  setenv("LC_ALL", "C", 1);
  ASSERT_TRUE(StartConsole(path));
  WriteVideoCell(0, 3, 4, {0xC9, 0x07});
  WriteVideoCell(0, 3, 5, {0x01, 0x07});
  RefreshDisplay(true);
  EXPECT_TRUE(ReadUntil("\x1b[4;5H+@\x1b[H"));
}

TEST_F(ConsoleTest, KeysBecomeBiosKeys) {
  // In the keys expected, the high byte is the scan code and the low byte the character: F10 is
  // 0x4400 and Alt-X 0x2D00, both without a character, DEL arrives as Backspace, and the two UTF-8
  // bytes become 0x82, é in code page 437.
  Type("\x1b[21~\x1bx\r\x7f\xc3\xa9");
  EXPECT_EQ(TakeKeys(5), (std::vector<uint16_t>{0x4400, 0x2D00, 0x1C0D, 0x0E08, 0x0082}));
  // A lone ESC could begin a sequence, so it goes out separately with nothing after it.
  Type("\x1b");
  EXPECT_EQ(TakeKeys(1), (std::vector<uint16_t>{0x011B}));
}

TEST_F(ConsoleTest, AChildProgramGetsTheTerminal) {
  ChildStarts();
  EXPECT_TRUE(ReadUntil(release));
  EXPECT_TRUE(Restored());
  // What the sysop types now is the shell's, not the door's.
  Type("z\r");
  // The restored mode edits lines and turns CR into NL, so the slave becomes readable once the
  // line is complete and gives two bytes, z and newline.
  pollfd ready = {slave, POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 5000), 1);
  char typed[8] = {};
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
  Pty pty;
  struct stat status;
  ASSERT_EQ(stat(pty.path.c_str(), &status), 0);
  testing::internal::CaptureStderr();
  // The second argument is the caller's line as a device number, so the match does not depend on
  // the path.
  EXPECT_FALSE(StartConsole(pty.path, status.st_rdev));
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find(pty.path + " is the caller's terminal"), std::string::npos) << errors;
  EXPECT_EQ(farSide.refreshDisplay, nullptr);
}

// A held console draws and reads nothing until it is released; ended while held, it shows the
// run's last frame, unless it was kept dark.
TEST(ConsoleStart, AHeldConsoleDrawsOnlyOnceReleased) {
  setenv("TERM", "xterm-256color", 1);
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "kept dark" : "released");
    Pty pty;
    fcntl(pty.master, F_SETFL, fcntl(pty.master, F_GETFL) | O_NONBLOCK);
    ResetMachine();
    ASSERT_TRUE(StartConsole(pty.path, 0, true));
    EXPECT_EQ(farSide.refreshDisplay, nullptr);
    EXPECT_NE(ConsoleTerminal(), dev_t(0));
    char bytes[4096];
    EXPECT_EQ(read(pty.master, bytes, sizeof bytes), -1) << "drawn while held";
    if (dark) {
      KeepConsoleDark();
      EXPECT_FALSE(ConsoleShows());
      StopConsole();
      EXPECT_EQ(read(pty.master, bytes, sizeof bytes), -1) << "drawn though dark";
    } else {
      EXPECT_TRUE(ConsoleShows());
      ReleaseConsole();
      EXPECT_NE(farSide.refreshDisplay, nullptr);
      pollfd ready = {pty.master, POLLIN, 0};
      EXPECT_EQ(poll(&ready, 1, 2000), 1);
      StopConsole();
    }
  }
}

// /dev/tty has a device number of its own: the console on it is known by the pty it stands
// for, so the caller's pty, when it is the controlling terminal, is never taken for another.
TEST(ConsoleStartDeathTest, TheControllingTerminalIsKnownByItsRealDevice) {
  if (std::getenv("QUILLON_EMULATOR")) {
    GTEST_SKIP() << "qemu-user shows tty_nr 0 in /proc/self/stat and answers TIOCGSID wrongly";
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Pty pty;
  struct stat status;
  ASSERT_EQ(stat(pty.path.c_str(), &status), 0);
  auto start = [&](const char* where, dev_t line) {
    // As a BBS runs its door: the pty is standard input, output and controlling terminal.
    const int slave = open(pty.path.c_str(), O_RDWR | O_NOCTTY);
    if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) std::_Exit(9);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    if (!StartConsole(where, 0, true)) std::_Exit(8);
    if (ConsoleTerminal() != status.st_rdev) std::_Exit(7);
    StopConsole();
    std::_Exit(StartConsole(where, line, true) ? (ConsoleTerminal() != 0 ? 1 : 0) : 2);
  };
  EXPECT_EXIT(start("tty", status.st_rdev), testing::ExitedWithCode(2),
              "--console tty: /dev/pts/[0-9]+ is the caller's terminal");
  EXPECT_EXIT(start("", status.st_rdev), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(start("", 0), testing::ExitedWithCode(1), "");
}

// Such a terminal gets no full-screen console: the run goes on as with --console none.
TEST(ConsoleStart, TerminalsThatCannotAddressTheCursor) {
  struct Case {
    const char* term;
    const char* notice;
  };
  const Case cases[] = {
      {"dumb",
       "quillon: TERM=dumb: the terminal cannot address the cursor; running without "
       "the sysop's console\n"},
      {"no-such-terminal",
       "quillon: TERM=no-such-terminal: no terminfo entry; running "
       "without the sysop's console\n"},
  };
  for (const Case& c : cases) {
    Pty pty;
    setenv("TERM", c.term, 1);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(StartConsole(pty.path));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.notice);
    EXPECT_EQ(farSide.refreshDisplay, nullptr);
    EXPECT_EQ(farSide.soundBell, nullptr);
    StopConsole();
    char byte;
    fcntl(pty.master, F_SETFL, O_NONBLOCK);
    EXPECT_EQ(read(pty.master, &byte, 1), -1) << "sent " << int(byte);
  }
  setenv("TERM", "xterm-256color", 1);
}

TEST(ConsoleStart, NoneDrawsNothing) {
  EXPECT_TRUE(StartConsole("none"));
  EXPECT_EQ(farSide.refreshDisplay, nullptr);
  EXPECT_EQ(farSide.soundBell, nullptr);
}

TEST(ConsoleStartDeathTest, WithoutAControllingTerminal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto start = [](const char* where) {
    if (setsid() < 0) std::_Exit(9);
    // 2 is a refusal, 1 a console that draws, 0 a run without one: asking for tty by name is
    // refused, while the default goes on.
    std::_Exit(StartConsole(where) ? (farSide.refreshDisplay ? 1 : 0) : 2);
  };
  EXPECT_EXIT(start("tty"), testing::ExitedWithCode(2), "--console tty: no controlling terminal");
  EXPECT_EXIT(start(""), testing::ExitedWithCode(0), "");
}

}  // namespace

}  // namespace quillon
