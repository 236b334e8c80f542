/*
 * Checks where lines written to DOS standard error go when no one reads it: to the system log,
 * over a unix socket. The fixture binds a socket of its own, points the DOS layer at it and turns
 * off the run log and the standard error descriptor, since either one keeps lines away from the
 * socket. A test then writes through the DOS handle and reads from the daemon's end what arrived.
 * The socket path, the devices and the run log are settings of the process, so each test sets them
 * up and TearDown puts them back.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "tests/temp_folder.h"

namespace quillon {

namespace {

// A log daemon of the test's own: a unix socket at a path the machine is given.
class SystemLog : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearVectors();
    InstallDos("CONFIG.CFG", {{'C', "/"}});
    CloseRunLog();
    SetStandardDevices(false, -1);
    Listen(SOCK_DGRAM);
  }
  void TearDown() override {
    SetSystemLogSocket("");
    SetStandardDevices(true, -1);
    CloseRunLog();
    close(daemon);
  }

  // Can be called again to change the socket's type, as the stream test does after SetUp made a
  // datagram socket. The old file has to go first, because bind fails on a path that already
  // exists.
  void Listen(int type) {
    if (daemon >= 0) close(daemon);
    std::filesystem::remove(socketPath);
    daemon = socket(AF_UNIX, type, 0);
    ASSERT_GE(daemon, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(daemon, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    if (type == SOCK_STREAM) {
      // The backlog lets connections queue up, so a test can write first and accept afterwards in
      // the same thread.
      ASSERT_EQ(listen(daemon, 4), 0);
    }
    SetSystemLogSocket(socketPath);
  }

  // The lines the daemon holds: each was sent before the write that made it returned.
  std::vector<std::string> Received() {
    std::vector<std::string> lines;
    char line[4096];
    ssize_t count;
    // On a datagram socket each recv takes exactly one message, so one vector element is one
    // logged line. MSG_DONTWAIT makes the call fail on an empty queue, which ends the loop instead
    // of hanging.
    while ((count = recv(daemon, line, sizeof line, MSG_DONTWAIT)) >= 0) {
      lines.emplace_back(line, size_t(count));
    }
    return lines;
  }

  // The count passed to DosWrite has 16 bits, so the text must stay below 64 KiB; the check on
  // done would show a cut one.
  static void WriteError(const std::string& text) {
    uint16_t done = 0;
    EXPECT_EQ(DosWrite(standardError, text.data(), uint16_t(text.size()), done), dosOk);
    EXPECT_EQ(done, text.size());
  }

  // Declared before socketPath, which is built from it: members are initialised in order of
  // declaration.
  const TempFolder folder{"quillon-syslog"};
  const std::string socketPath = folder / "log";
  int daemon = -1;
};

// "<PRI>Mmm dd hh:mm:ss quillon[PID]: ", PRI the user facility's warning (12) or error (11).
std::string Head(int priority) {
  // The priority is facility times 8 plus severity: user is 1, so a warning gives 8 + 4 = 12 and
  // an error 8 + 3 = 11. The day is padded with a blank, as in "Jan  5", hence the blank in its
  // first class.
  return "<" + std::to_string(priority) +
         ">[A-Z][a-z]{2} [ 1-3][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} quillon\\[" +
         std::to_string(getpid()) + "\\]: ";
}

// A line that starts with "warning:" is logged as 12, others as 11, and each line of one write
// becomes a message without its CR LF. Control bytes turn into blanks: ESC [2J BEL leaves " [2J ",
// and the blank that followed BEL makes two before "of". Byte ABh is no UTF-8 and becomes the
// one-half sign, while the valid pair C3 BC stays as it is.
TEST_F(SystemLog, TakesStandardErrorThatNobodyReads) {
  const struct {
    const char* name;
    std::string written;
    std::vector<std::string> logged;  // patterns
  } cases[] = {
      {"a warning",
       "warning: Node list ( http://127.0.0.1:1/ ) cannot be read\r\n",
       {Head(12) + "warning: Node list \\( http://127\\.0\\.0\\.1:1/ \\) cannot be read"}},
      {"a failure, a line each",
       "Drop file ( C:\\DROP\\DOOR.SYS ) not written back!\r\nits cause\n",
       {Head(11) + "Drop file \\( C:\\\\DROP\\\\DOOR\\.SYS \\) not written back!",
        Head(11) + "its cause"}},
      // A caller's name cannot move the terminal that shows the log; the journal takes UTF-8.
      {"control bytes and code page 437",
       "warning: node 2: Bob\x1b[2J\x07 of ENiGMA\xAB\r\n",
       {Head(12) + "warning: node 2: Bob \\[2J  of ENiGMA\xC2\xBD"}},
      {"a host's path in UTF-8",
       "cannot open /srv/z\xC3\xBCrich: Permission denied\r\n",
       {Head(11) + "cannot open /srv/z\xC3\xBCrich: Permission denied"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteError(c.written);
    const std::vector<std::string> got = Received();
    ASSERT_EQ(got.size(), c.logged.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_THAT(got[i], testing::MatchesRegex(c.logged[i]));
    }
  }
}

TEST_F(SystemLog, KeepsOutWhereStandardErrorOrARunLogIsRead) {
  int pipeEnds[2];
  // Non-blocking, so that the read below fails rather than hangs if nothing was written.
  ASSERT_EQ(pipe2(pipeEnds, O_NONBLOCK), 0);
  SetStandardDevices(false, pipeEnds[1]);
  WriteError("warning: on stderr\r\n");
  char got[256];
  // The 20 bytes written become 28: "quillon: " adds 9 and CR LF shrinks to LF.
  EXPECT_EQ(read(pipeEnds[0], got, sizeof got), ssize_t(strlen("quillon: warning: on stderr\n")));
  EXPECT_THAT(Received(), testing::IsEmpty()) << "standard error is read";
  // The descriptor is taken out of use before it is closed, so no later line goes to a closed pipe
  // or to a file that reuses its number.
  SetStandardDevices(false, -1);
  close(pipeEnds[0]);
  close(pipeEnds[1]);

  const std::string logPath = folder / "run.log";
  std::string problem;
  ASSERT_TRUE(OpenRunLog(logPath, problem)) << problem;
  WriteError("warning: for the run log\r\n");
  EXPECT_THAT(Received(), testing::IsEmpty()) << "the run log is read";

  // A run log that stops taking lines says so where it can, once.
  std::filesystem::remove(logPath);
  // Two lines are lost but only one notice is expected, so the second must not repeat it.
  DosLogLine("warning: one");
  DosLogLine("warning: two");
  EXPECT_THAT(Received(), testing::ElementsAre(testing::MatchesRegex(
                              Head(12) + "cannot write the run log " + logPath +
                              ": it was removed; its lines from now on are lost")));
}

// Each message comes on a connection of its own and ends in a NUL, so two lines need two accepts.
TEST_F(SystemLog, ReachesADaemonOnAStreamSocket) {
  Listen(SOCK_STREAM);
  WriteError("warning: first\r\nwarning: second\r\n");
  std::string got;
  for (int line = 0; line < 2; ++line) {
    const int connection = accept(daemon, nullptr, nullptr);
    ASSERT_GE(connection, 0);
    char bytes[512];
    const ssize_t count = recv(connection, bytes, sizeof bytes, MSG_DONTWAIT);
    // A failed recv returns -1, which as a size_t would be a huge length; it counts as no bytes
    // and the match below fails instead.
    got.append(bytes, size_t(std::max<ssize_t>(count, 0)));
    close(connection);
  }
  EXPECT_THAT(got, testing::MatchesRegex(Head(12) + "warning: first" + std::string(1, '\0') +
                                         Head(12) + "warning: second" + std::string(1, '\0')));
}

// A daemon that reads nothing fills its socket's queue: the lines past it are lost, and the
// door goes on (a blocking send would hang this test).
TEST_F(SystemLog, ADaemonThatTakesNoMoreLinesHoldsNothingUp) {
  for (int line = 0; line < 1000; ++line)
    WriteError("warning: line " + std::to_string(line) + "\n");
  const std::vector<std::string> got = Received();
  ASSERT_FALSE(got.empty());
  EXPECT_LT(got.size(), 1000u);
  EXPECT_THAT(got.front(), testing::EndsWith("warning: line 0"));
}

}  // namespace

}  // namespace quillon
