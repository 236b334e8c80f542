/*
 * Tests reading Wildcat's CALLINFO.BBS into the global callerSession and writing it back when the
 * door ends. Read makes the file and takes its lines; WriteBack then sets the time left and has
 * WriteCallinfoBbs rewrite the file on the drive. The read has to come first, since the writer
 * fills its lines from the session and copies others from the file as it stands.
 */
#include "dropfiles/callinfo_bbs.h"

#include "drop_lines.h"
#include "tests/door/door_fixture.h"

namespace quillon {

namespace {

// 31 lines as Wildcat writes them for a remote caller at 9600 bit/s on COM1; some lines blank
// or a single blank.
const std::vector<std::string> callinfoLines = {
    "JANE DOE", "3",        "Springfield, IL",
    "50",       "45",       "COLOR",
    "SECRET",   "417",      "7",
    "12:34",    " ",        "ABC",
    "2",        "1.5",      "2048",
    "1024",     "555-1234", "12/23/26",
    "NOVICE",   "Z",        "CARRIED",
    "42",       "24",       "9",
    "3",        "17",       "8",
    "REMOTE",   "COM1",     "",
    "14400",
};

// Keeps both directions of the file in one place, so that a test can read, change the session and
// write back.
class Callinfo : public DoorTest {
 protected:
  void Read(const std::string& content) {
    Make("CALLINFO.BBS", content);
    allowance = TakeLinesOf("CALLINFO.BBS", TakeCallinfoLines);
  }
  // Returns the file as rewritten with the given minutes left. The DOS clock is set before the
  // session clock starts, and the end is then reckoned on that session clock, so the writer finds
  // just these minutes remaining.
  std::string WriteBack(float minutes) {
    SetTimeOfDay(12, 0, 30);
    StartSessionClock();
    callerSession.endMinute = SessionMinute() + minutes;
    doorConfig.dropFilePath = "C:\\callinfo.bbs";
    WriteCallinfoBbs();
    return Content("CALLINFO.BBS");
  }
  float allowance = 0;
};

TEST_F(Callinfo, ReadsEveryLineIntoTheSession) {
  Read(Joined(callinfoLines, "mixed"));
  const CallerSession& s = callerSession;
  EXPECT_EQ(allowance, 45);
  EXPECT_EQ(s.userName, "JANE DOE");
  EXPECT_EQ(s.baudRate, 9600);
  EXPECT_EQ(s.city.Text(), "Springfield, IL         ");
  EXPECT_EQ(s.securityLevel, 50);
  EXPECT_EQ(s.graphicsMode, 1);
  EXPECT_EQ(s.password.Text(), "SECRET      ");
  EXPECT_EQ(s.userRecordNumber, 417);
  EXPECT_EQ(s.wildcatLine9, 7);
  EXPECT_EQ(s.timeOn.Text(), "12:34");
  // Texts are padded to the width of their field, here 50, so the writer later puts the blanks
  // into the file too.
  EXPECT_EQ(s.conferences.Text(), "ABC" + std::string(47, ' '));
  EXPECT_EQ(s.wildcatLine13, 2);
  EXPECT_EQ(s.wildcatLine14, 1.5);
  EXPECT_EQ(s.byteLimit, 2048);
  EXPECT_EQ(s.downloadBytes, 1024);
  EXPECT_EQ(s.homePhone.Text(), "555-1234     ");
  EXPECT_EQ(s.lastDateOn.Text(), "12/23/26            ");
  EXPECT_EQ(s.expertMode.Text(), "N");
  EXPECT_EQ(s.defaultProtocol.Text(), "Z    ");
  EXPECT_EQ(s.wildcatLine21.Text(), "CARRIED   ");
  EXPECT_EQ(s.timesOn, 42);
  EXPECT_EQ(s.pageLength, 24);
  EXPECT_EQ(s.wildcatLine24, 9);
  EXPECT_EQ(s.uploadFiles, 3);
  EXPECT_EQ(s.downloadFiles, 17);
  EXPECT_EQ(s.dataBits, 8);
  EXPECT_EQ(s.comPort, 1);
}

TEST_F(Callinfo, SpeedCodesLocalMarkerAndWords) {
  const ConnectionCase cases[] = {
      {"code 0", {{2, "0"}}, 2400, 1, 8, 1},
      {"code 1", {{2, "1"}}, 300, 1, 8, 1},
      {"code 2", {{2, "2"}}, 1200, 1, 8, 1},
      {"code 4", {{2, "4"}}, 19200, 1, 8, 1},
      {"code 5", {{2, "5"}}, 38400, 1, 8, 1},
      // Codes the table lacks, as Synchronet's 6 (38400) and 7 (any other rate): the port
      // opens at 38400 for a remote caller.
      {"Synchronet's code 6", {{2, "6"}}, 38400, 1, 8, 1},
      {"Synchronet's code 7", {{2, "7"}}, 38400, 1, 8, 1},
      {"an unknown code", {{2, "9"}}, 38400, 1, 8, 1},
      {"a negative code", {{2, "-1"}}, 38400, 1, 8, 1},
      {"a fraction", {{2, "2.5"}}, 38400, 1, 8, 1},
      {"LOCAL whatever the code", {{2, "5"}, {28, "LOCAL"}}, 1, 0, 8, 1},
      {"LOCAL with an unknown code", {{2, "6"}, {28, "LOCAL"}}, 1, 0, 8, 1},
      {"7 data bits and MONO", {{6, "MONO"}, {27, "7"}}, 9600, 1, 7, 0},
      {"port digit last", {{29, "COM2"}}, 9600, 2, 8, 1},
  };
  for (const ConnectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    callerSession = CallerSession{};
    Read(Joined(WithLines(callinfoLines, c.lines)));
    ExpectConnection(c);
  }
  // Only NOVICE gives N; REGULAR counts as an expert just as EXPERT does.
  for (const auto& [word, mode] : {std::pair{"NOVICE", "N"}, {"EXPERT", "Y"}, {"REGULAR", "Y"}}) {
    Read(Joined(WithLines(callinfoLines, {{19, word}})));
    EXPECT_EQ(callerSession.expertMode.Text(), mode) << word;
  }
}

TEST_F(Callinfo, WriteBackKeepsLine11AndEveryLineFrom29On) {
  // 36 lines, more than the 28 the writer owns; line 11 a single blank, line 33 long.
  std::vector<std::string> before =
      WithLines(callinfoLines, {{32, "extra  "}, {33, std::string(300, 'y')}, {36, "last"}});
  // Read with bare line feeds; the file is written back with a carriage return and line feed after
  // each line.
  Read(Joined(before, "\n"));
  callerSession.graphicsMode = 0;
  const std::vector<std::string> expected = {"JANE DOE",
                                             " 3 ",
                                             "Springfield, IL         ",
                                             " 50 ",
                                             " 20 ",
                                             "MONO",
                                             "SECRET      ",
                                             " 417 ",
                                             " 7 ",
                                             "12:34",
                                             " ",
                                             "ABC" + std::string(47, ' '),
                                             " 2 ",
                                             " 1.5 ",
                                             " 2048 ",
                                             " 1024 ",
                                             "555-1234     ",
                                             "12/23/26            ",
                                             "NOVICE",
                                             "Z    ",
                                             "CARRIED   ",
                                             " 42 ",
                                             " 24 ",
                                             " 9 ",
                                             " 3 ",
                                             " 17 ",
                                             " 8",
                                             "REMOTE",
                                             "COM1",
                                             "",
                                             "14400",
                                             "extra  ",
                                             std::string(300, 'y'),
                                             "",
                                             "",
                                             "last"};
  EXPECT_EQ(WriteBack(20), Joined(expected));
}

TEST_F(Callinfo, WriteBackOfLocalAndHungUpCallers) {
  const struct {
    const char* name;
    std::map<int, std::string> lines;
    int32_t baudRateAtExit;
    const char* line28;
    const char* line27;
  } cases[] = {
      {"local", {{28, "LOCAL"}}, 1, "LOCAL", " 8"},
      {"remote on 7 data bits", {{27, "7"}}, 9600, "REMOTE", " 7"},
      // The carrier's loss leaves the session without a port; the caller was still remote.
      {"hung up", {}, 1, "REMOTE", " 8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    callerSession = CallerSession{};
    Read(Joined(WithLines(callinfoLines, c.lines)));
    callerSession.baudRate = c.baudRateAtExit;
    const std::string written = WriteBack(20);
    EXPECT_NE(written.find(std::string("\r\n") + c.line27 + "\r\n" + c.line28 + "\r\nCOM1\r\n"),
              std::string::npos)
        << written;
  }
}

TEST_F(Callinfo, AFileThatLostLinesSinceStartUpIsLeftAlone) {
  Read(Joined(callinfoLines));
  // Gives 28 lines, the first 27 of them empty, where 31 were read at the start.
  const std::string shortened = Joined(WithLines({}, {{28, "REMOTE"}}));
  Make("CALLINFO.BBS", shortened);
  WriteBack(20);
  // Nothing is written at all, not even the lines that come from the session.
  EXPECT_EQ(Content("CALLINFO.BBS"), shortened);
}

}  // namespace

}  // namespace quillon
