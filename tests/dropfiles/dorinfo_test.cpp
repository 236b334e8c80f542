/*
 * Checks DORINFO files: the lines read into callerSession, the node number taken from the file's
 * name and the rewrite at the door's exit. Read runs only the line parser, after which a test
 * looks at the session or changes it and calls WriteDorinfo on the same file. The rewrite has
 * twelve lines even where the file had more.
 */
#include "dropfiles/dorinfo.h"

#include "drop_lines.h"
#include "tests/door/door_fixture.h"

namespace quillon {

namespace {

// Thirteen lines, all upper case, as some BBSes write them: the sysop's whole name on line 2,
// line 3 empty, a 13th line "-1".
const std::vector<std::string> dorinfoLines = {
    "THE TEST BBS",
    "SAM SYSOP",
    "",
    "COM2",
    "38400 BAUD,N,8,1",
    " 0",
    "JANE",
    "DOE",
    "SPRINGFIELD, IL",
    "1",
    "50",
    "45",
    "-1",
};

class Dorinfo : public DoorTest {
 protected:
  void Read(const std::string& content) {
    Make("DORINFO1.DEF", content);
    allowance = TakeLinesOf("DORINFO1.DEF", TakeDorinfoLines);
  }
  float allowance = 0;
};

TEST_F(Dorinfo, ReadsTheTwelveLinesIntoTheSession) {
  Read(Joined(dorinfoLines, "\n"));
  const CallerSession& s = callerSession;
  EXPECT_EQ(allowance, 45);
  EXPECT_EQ(s.comPort, 2);
  EXPECT_EQ(s.baudRate, 38400);
  EXPECT_EQ(s.dataBits, 8);
  EXPECT_EQ(s.firstName, "JANE");
  EXPECT_EQ(s.userName, "JANE DOE");
  EXPECT_EQ(s.city.Text(), "SPRINGFIELD, IL         ");
  EXPECT_EQ(s.graphicsMode, 1);
  EXPECT_EQ(s.securityLevel, 50);
}

// CP437 letters above 7Fh in the names and the city are the caller's as they stand.
TEST_F(Dorinfo, Cp437LettersAbove7FhAreReadAsTheyStand) {
  Read(Joined(WithLines(dorinfoLines, {{7, "J\x9aRGEN"}, {8, "M\x9aLLER\xe1"}, {9, "Z\x9aRICH"}})));
  const CallerSession& s = callerSession;
  EXPECT_EQ(s.firstName, "J\x9aRGEN");
  EXPECT_EQ(s.userName, "J\x9aRGEN M\x9aLLER\xe1");
  EXPECT_EQ(s.city.Text(), "Z\x9aRICH" + std::string(18, ' '));
}

TEST_F(Dorinfo, SpeedLinesPortsAndGraphics) {
  const ConnectionCase cases[] = {
      {"speed 0 is a local caller", {{5, "0 BAUD,N,8,1"}}, 1, 0, 8, 1},
      {"2400 and 8 data bits", {{5, "2400 BAUD,N,8,1"}}, 2400, 2, 8, 1},
      {"five digits and 7 data bits", {{5, "19200 BAUD,E,7,1"}}, 19200, 2, 7, 1},
      {"a bare speed keeps 8 data bits", {{5, "57600"}}, 57600, 2, 8, 1},
      {"no settings after the blank", {{5, "9600 BAUD"}}, 9600, 2, 8, 1},
      {"no digits before the blank", {{5, " BAUD,N,8,1"}}, 1, 0, 8, 1},
      {"COM1 and AVATAR", {{4, "COM1"}, {10, "2"}}, 38400, 1, 8, 2},
      {"no graphics", {{10, "0"}}, 38400, 2, 8, 0},
  };
  for (const ConnectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    callerSession = CallerSession{};
    callerSession.dataBits = 8;
    Read(Joined(WithLines(dorinfoLines, c.lines)));
    ExpectConnection(c);
  }
}

TEST_F(Dorinfo, NodeFromTheFilesName) {
  // The node is the number between DORINFO and the extension, 12 for DORINFO12.DEF. No number, a 0
  // or digits only in a directory's name give node 1.
  const struct {
    const char* path;
    float node;
  } cases[] = {
      {"C:\\RBBS\\DORINFO1.DEF", 1}, {"C:\\RBBS\\dorinfo3.def", 3}, {"C:/bbs/DORINFO12.DEF", 12},
      {"C:\\RBBS\\DORINFO.DEF", 1},  {"C:\\DORINFO5\\DOOR.SYS", 1}, {"C:\\RBBS\\DORINFO0.DEF", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(DorinfoNode(c.path), c.node) << c.path;
}

TEST_F(Dorinfo, WriteBackHasExactlyTwelveLines) {
  for (size_t count : {12u, 13u}) {
    SCOPED_TRACE(count);
    std::vector<std::string> before(dorinfoLines.begin(), dorinfoLines.begin() + long(count));
    before[0] = "The Test BBS  ";  // copied lines keep their blanks
    Read(Joined(before, "\n"));
    callerSession.securityLevel = 60;
    SetTimeOfDay(12, 0, 30);
    StartSessionClock();
    callerSession.endMinute = SessionMinute() + 30;
    doorConfig.dropFilePath = "C:\\dorinfo1.def";
    WriteDorinfo();
    EXPECT_EQ(Content("DORINFO1.DEF"),
              Joined({"The Test BBS  ", "SAM SYSOP", "", "COM2", "38400 BAUD,N,8,1", " 0 ", "JANE",
                      "DOE", "SPRINGFIELD, IL         ", " 1 ", " 60 ", " 30 "}));
  }
}

}  // namespace

}  // namespace quillon
