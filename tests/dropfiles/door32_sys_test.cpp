/*
 * Checks how a DOOR32.SYS file becomes the caller's session and how the connection it names is
 * offered to the host. The parsing tests write a file, run TakeDoor32Lines over it and look at
 * callerSession and door32Connection. The others run the whole of ReadDoor32Sys, whose request for
 * the line arrives in RecordHandOver through farSide.handOverLine. That function notes what it was
 * given and returns the answer the test chose beforehand, so the session or the exit shows what
 * the door made of the answer.
 */
#include "dropfiles/door32_sys.h"

#include <unistd.h>

#include "drop_lines.h"
#include "platform/pc/far_side.h"
#include "tests/door/door_fixture.h"

namespace quillon {

namespace {

// Eleven lines as a BBS writes them for a telnet caller whose socket is descriptor 7.
const std::vector<std::string> door32Lines = {
    "2", "7", "38400", "Mystic BBS 1.12", "417", "Jane Doe", "Jdoe", "110", "45", "1", "3",
};

// The first three fields record what the door passed in; answer and why are set by a test before
// the read and handed back to the door.
struct HandOver {
  int calls = 0;
  int com = 0;
  LineHandOver given;
  HandOverAnswer answer = HandOverAnswer::line;
  std::string why;
};
HandOver handOver;

// Keeps its arguments in the namespace's handOver, where the test finds them after the read. why
// is overwritten on each call, so a test that wants a cause must set it first.
HandOverAnswer RecordHandOver(int com, const LineHandOver& given, std::string& why) {
  ++handOver.calls;
  why = handOver.why;
  handOver.com = com;
  handOver.given = given;
  return handOver.answer;
}

class Door32Sys : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    // handOver outlives a test, so the count and the answer of the one before are dropped here.
    handOver = HandOver{};
    farSide.handOverLine = RecordHandOver;
    doorConfig.dropFilePath = "C:\\DOOR32.SYS";
  }
  void TearDown() override {
    // farSide outlives the test as well; without this a later test would still call the recorder.
    farSide.handOverLine = nullptr;
    DoorTest::TearDown();
  }
  // Runs the line parser alone; the connection is not offered to the host until ReadDoor32Sys,
  // which other tests call.
  void Read(const std::string& content) {
    Make("DOOR32.SYS", content);
    allowance = TakeLinesOf("DOOR32.SYS", TakeDoor32Lines);
  }
  float allowance = 0;
};

TEST_F(Door32Sys, ReadsTheElevenLines) {
  for (const char* end : {"\r\n", "\n", "mixed"}) {
    SCOPED_TRACE(end);
    // A fresh session for each kind of line end, so that no check passes on a value left by the
    // pass before.
    callerSession = CallerSession{};
    Read(Joined(door32Lines, end));
    const CallerSession& s = callerSession;
    EXPECT_EQ(door32Connection.comm, Door32Comm::telnet);
    EXPECT_EQ(door32Connection.handle, 7);
    EXPECT_EQ(s.baudRate, 38400);
    // The file has no line for a port number: a remote caller gets port 1 and a local one port 0.
    EXPECT_EQ(s.comPort, 1);
    EXPECT_EQ(s.userRecordNumber, 417);
    EXPECT_EQ(s.userName, "Jdoe");
    EXPECT_EQ(s.realName, "Jane Doe");
    EXPECT_EQ(s.alias, "Jdoe");
    EXPECT_EQ(s.securityLevel, 110);
    EXPECT_EQ(allowance, 45);
    EXPECT_EQ(s.graphicsMode, 1);
    EXPECT_EQ(s.nodeNumber, 3);
  }
}

TEST_F(Door32Sys, NameConnectionAndEmulation) {
  const struct {
    const char* name;
    std::map<int, std::string> lines;
    const char* userName;
    Door32Comm comm;
    int32_t baudRate;
    float comPort, graphicsMode;
  } cases[] = {
      {"the alias", {}, "Jdoe", Door32Comm::telnet, 38400, 1, 1},
      {"no alias: the real name", {{7, ""}}, "Jane Doe", Door32Comm::telnet, 38400, 1, 1},
      {"an alias of blanks",
       {{7, "   "}, {6, " Jane, Doe "}},
       "Jane, Doe",
       Door32Comm::telnet,
       38400,
       1,
       1},
      {"local", {{1, "0"}, {3, "0"}}, "Jdoe", Door32Comm::local, 1, 0, 1},
      {"serial at 19200", {{1, "1"}, {3, "19200"}}, "Jdoe", Door32Comm::serial, 19200, 1, 1},
      {"speed 0", {{3, "0"}}, "Jdoe", Door32Comm::telnet, 38400, 1, 1},
      {"speed not a number", {{3, "fast"}}, "Jdoe", Door32Comm::telnet, 38400, 1, 1},
      {"a comm type of its own", {{1, "5"}}, "Jdoe", Door32Comm::local, 1, 0, 1},
      {"ASCII", {{10, "0"}}, "Jdoe", Door32Comm::telnet, 38400, 1, 0},
      {"Avatar", {{10, "2"}}, "Jdoe", Door32Comm::telnet, 38400, 1, 1},
      {"maximum", {{10, "4"}}, "Jdoe", Door32Comm::telnet, 38400, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    callerSession = CallerSession{};
    Read(Joined(WithLines(door32Lines, c.lines)));
    EXPECT_EQ(callerSession.userName, c.userName);
    EXPECT_EQ(door32Connection.comm, c.comm);
    EXPECT_EQ(callerSession.baudRate, c.baudRate);
    EXPECT_EQ(callerSession.comPort, c.comPort);
    EXPECT_EQ(callerSession.graphicsMode, c.graphicsMode);
  }
}

// Every comm type asks the host, which knows where the caller really is: a comm type 0 file
// may still have its caller on a pty or socket, and the sysop's --line always wins.
TEST_F(Door32Sys, HandsTheConnectionOverBeforeThePortOpens) {
  const struct {
    const char* name;
    std::map<int, std::string> lines;
    StarterLine kind;
    int32_t handle;
    bool framed;
    HandOverAnswer answer;
    int32_t baudRate;
    float comPort;
  } cases[] = {
      {"telnet socket", {}, StarterLine::connection, 7, true, HandOverAnswer::line, 38400, 1},
      {"no socket", {{2, "-1"}}, StarterLine::connection, -1, true, HandOverAnswer::line, 38400, 1},
      {"--line none", {}, StarterLine::connection, 7, true, HandOverAnswer::local, 1, 0},
      {"serial port",
       {{1, "1"}, {2, "4"}, {3, "19200"}},
       StarterLine::serialPort,
       4,
       true,
       HandOverAnswer::line,
       19200,
       1},
      {"local", {{1, "0"}}, StarterLine::none, 7, true, HandOverAnswer::local, 1, 0},
      {"comm type 0 on a line",
       {{1, "0"}, {3, "0"}},
       StarterLine::none,
       7,
       true,
       HandOverAnswer::line,
       38400,
       1},
      {"Synchronet's proxy socket",
       {{4, "Synchronet 3.20"}},
       StarterLine::connection,
       7,
       false,
       HandOverAnswer::line,
       38400,
       1},
      {"Synchronet in any case",
       {{4, " SYNCHRONET BBS 3.18c"}},
       StarterLine::connection,
       7,
       false,
       HandOverAnswer::line,
       38400,
       1},
      {"a BBS named after it",
       {{4, "WWIV for Synchronet users"}},
       StarterLine::connection,
       7,
       true,
       HandOverAnswer::line,
       38400,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    callerSession = CallerSession{};
    handOver = HandOver{};
    // Must be set before the read, since the recorder returns it during the call.
    handOver.answer = c.answer;
    Make("DOOR32.SYS", Joined(WithLines(door32Lines, c.lines)));
    const std::string before = Content("DOOR32.SYS");
    ReadDoor32Sys("", "");
    EXPECT_EQ(handOver.calls, 1);
    EXPECT_EQ(handOver.com, 1);
    EXPECT_EQ(handOver.given.kind, c.kind);
    EXPECT_EQ(handOver.given.handle, c.handle);
    EXPECT_EQ(handOver.given.telnetFramed, c.framed);
    EXPECT_EQ(callerSession.baudRate, c.baudRate);
    EXPECT_EQ(callerSession.comPort, c.comPort);
    EXPECT_EQ(callerSession.firstName, "Jdoe");
    EXPECT_EQ(callerSession.minutesLeft, 45);
    EXPECT_EQ(Content("DOOR32.SYS"), before);
  }
}

TEST_F(Door32Sys, ALineTheHostCannotGiveEndsTheDoorWithItsCause) {
  struct Case {
    HandOverAnswer answer;
    std::string why;
    // A regular expression, hence the escaped brackets around the line number.
    std::string shown;  // on standard error, as in the frame and the run log
  } cases[] = {
      {HandOverAnswer::noLine, "",
       "quillon: Serial port of the caller not given: name its device with --line\n"},
      {HandOverAnswer::failed, "cannot open line fd:7: Too many open files",
       "quillon: The caller's connection \\(DOOR32.SYS line 2: 7\\) cannot be used\n"
       "quillon: cannot open line fd:7: Too many open files\n"},
  };
  for (const Case& c : cases) {
    handOver.answer = c.answer;
    handOver.why = c.why;
    Make("DOOR32.SYS", Joined(WithLines(door32Lines, {{1, "1"}})));
    // The block runs in a child process, so neither its exit nor its change of the standard
    // devices reaches the tests that follow.
    EXPECT_EXIT(
        {
          SetStandardDevices(false, STDERR_FILENO);
          ReadDoor32Sys("", "");
        },
        ::testing::ExitedWithCode(1), c.shown);
  }
}

TEST_F(Door32Sys, ShortFileEndsTheDoor) {
  // Ten of the eleven lines; one missing line is enough to end the door with exit code 1.
  Make("DOOR32.SYS", Joined(std::vector<std::string>(door32Lines.begin(), door32Lines.end() - 1)));
  EXPECT_EXIT(ReadDoor32Sys("", ""), ::testing::ExitedWithCode(1), "");
}

}  // namespace

}  // namespace quillon
