#include "dropfiles/door_sys.h"

#include "drop_lines.h"
#include "dropfiles/drop_file_size.h"
#include "tests/door/door_fixture.h"

namespace quillon {

namespace {

using namespace std::string_literals;

// 31 lines as a BBS writes them for a remote caller on COM2.
const std::vector<std::string> doorSysLines = {
    "COM2:",
    "2400",
    "8",
    "3",
    "N",
    "Y",
    "N",
    "Y",
    "N",
    "JANE DOE",
    "Springfield, IL",
    "555-1234",
    "555-9876",
    "SECRET",
    "110",
    "42",
    "12/23/26",
    "2700",
    "45",
    "GR",
    "24",
    "N",
    "ABC",
    "5",
    "12/31/99",
    "417",
    "Z",
    "3",
    "17",
    "123456",
    "9999999",
};

// What BBSes write after line 31: a line past 255 characters, one with a zero byte, blanks.
std::vector<std::string> FiftyTwoLines() {
  std::vector<std::string> lines = doorSysLines;
  // The two blanks at the end show whether a copied line gets trimmed.
  for (int k = 32; k <= 52; ++k) lines.push_back("line " + std::to_string(k) + "  ");
  lines[33] = std::string(300, 'x');
  // The s suffix keeps all three bytes; a plain literal turned into a string would stop at the
  // zero byte.
  lines[40] = "a\0b"s;
  // An empty last line must still count, or the file would come back with 51 lines.
  lines[51] = "";
  return lines;
}

class DoorSys : public DoorTest {
 protected:
  void Read(const std::string& content) {
    Make("DOOR.SYS", content);
    allowance = TakeLinesOf("DOOR.SYS", TakeDoorSysLines);
  }
  // The door's exit with `minutes` left on the clock.
  std::vector<std::string> WriteBack(float minutes) {
    // The time of day is set before the session clock starts, so that the minutes left do not
    // depend on when the test runs.
    SetTimeOfDay(12, 0, 30);
    StartSessionClock();
    // endMinute is a point on the session clock and not a length of time, so the minutes wanted
    // are added to the current minute. A negative value puts the end in the past.
    callerSession.endMinute = SessionMinute() + minutes;
    // Lower case here, while the file is DOOR.SYS: the write-back has to find it whatever the case
    // of the path.
    doorConfig.dropFilePath = "C:\\door.sys";
    WriteDoorSys();
    std::vector<std::string> lines;
    const std::string written = Content("DOOR.SYS");
    for (size_t at = 0; at < written.size();) {
      // Only CR LF ends a line here; a lone LF would stay inside the text and fail the comparison.
      const size_t end = written.find("\r\n", at);
      EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
      // EXPECT_NE does not stop the test, and without this break npos + 2 would wrap round to 1
      // and the loop would never end.
      if (end == std::string::npos) break;
      lines.push_back(written.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  float allowance = 0;
};

TEST_F(DoorSys, ReadsEveryLineIntoTheSession) {
  for (const char* end : {"\r\n", "\n", "mixed"}) {
    SCOPED_TRACE(end);
    callerSession = CallerSession{};
    Read(Joined(FiftyTwoLines(), end));
    const CallerSession& s = callerSession;
    EXPECT_EQ(allowance, 45);
    EXPECT_EQ(s.comPort, 2);
    EXPECT_EQ(s.baudRate, 2400);
    EXPECT_EQ(s.dataBits, 8);
    EXPECT_EQ(s.nodeNumber, 3);
    EXPECT_EQ(s.displayOn, -1);
    EXPECT_EQ(s.printerOn, 0);
    EXPECT_EQ(s.pageBell, -1);
    EXPECT_EQ(s.callerAlarm, 0);
    EXPECT_EQ(s.userName, "JANE DOE");
    // Text() gives the field at its full width, filled with blanks: 24 characters for the city, so
    // the 15 of "Springfield, IL" are followed by 9 blanks. The phones have 13, the password 12,
    // the last date 20, the conferences 50, the expiration date 10 and the protocol 5.
    EXPECT_EQ(s.city.Text(), "Springfield, IL         ") << "the city is read whole";
    EXPECT_EQ(s.homePhone.Text(), "555-1234     ");
    EXPECT_EQ(s.dataPhone.Text(), "555-9876     ");
    EXPECT_EQ(s.password.Text(), "SECRET      ");
    EXPECT_EQ(s.securityLevel, 110);
    EXPECT_EQ(s.timesOn, 42);
    EXPECT_EQ(s.lastDateOn.Text(), "12/23/26            ");
    EXPECT_EQ(s.graphicsMode, 1);
    EXPECT_EQ(s.pageLength, 24);
    EXPECT_EQ(s.expertMode.Text(), "N");
    EXPECT_EQ(s.conferences.Text(), "ABC" + std::string(47, ' '));
    EXPECT_EQ(s.conferenceNumber, 5);
    EXPECT_EQ(s.expirationDate.Text(), "12/31/99  ");
    EXPECT_EQ(s.userRecordNumber, 417);
    EXPECT_EQ(s.defaultProtocol.Text(), "Z    ");
    EXPECT_EQ(s.uploadFiles, 3);
    EXPECT_EQ(s.downloadFiles, 17);
    EXPECT_EQ(s.downloadBytes, 123456);
    EXPECT_EQ(s.byteLimit, 9999999);
  }
}

TEST_F(DoorSys, PortSpeedGraphicsAndLocalMarker) {
  const ConnectionCase cases[] = {
      {"COM0: is a local caller", {{1, "COM0:"}, {2, "38400"}, {5, "Y"}}, 1, 0, 8, 1},
      {"COM0 without a colon", {{1, "COM0"}, {2, "0"}}, 1, 0, 8, 1},
      {"locked at 19200", {{1, "COM2"}, {2, "2400"}, {5, "Y"}}, 19200, 2, 8, 1},
      {"line 5 holding the port's rate",
       {{1, "COM1:"}, {2, "38400"}, {5, "57600"}},
       38400,
       1,
       8,
       1},
      {"GR with trailing blanks", {{20, "GR   "}}, 2400, 2, 8, 1},
      {"NG", {{20, "NG"}}, 2400, 2, 8, 0},
      {"7E with 7 data bits", {{3, "7"}, {20, "7E"}}, 2400, 2, 7, 0},
      {"7E sets no data bits", {{20, "7E"}}, 2400, 2, 8, 0},
  };
  for (const ConnectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    callerSession = CallerSession{};
    callerSession.dataBits = 8;
    Read(Joined(WithLines(doorSysLines, c.lines)));
    ExpectConnection(c);
  }
}

TEST_F(DoorSys, WriteBackRewritesTheFirst31LinesAndKeepsTheRest) {
  const std::vector<std::string> before = FiftyTwoLines();
  Read(Joined(before, "\n"));
  callerSession.baudRate = 57600;  // a locked port speed does not reach the file
  callerSession.pageBell = 0;
  callerSession.printerOn = -1;
  std::vector<std::string> expected = {"COM2:",
                                       " 2400 ",
                                       " 8 ",
                                       " 3 ",
                                       "N",
                                       "Y",
                                       "Y",
                                       "N",
                                       "N",
                                       "JANE DOE",
                                       "Springfield, IL         ",
                                       "555-1234     ",
                                       "555-9876     ",
                                       "SECRET      ",
                                       " 110 ",
                                       " 42 ",
                                       "12/23/26            ",
                                       " 2700 ",
                                       " 45 ",
                                       "GR",
                                       " 24 ",
                                       "N",
                                       "ABC" + std::string(47, ' '),
                                       " 5 ",
                                       "12/31/99  ",
                                       " 417 ",
                                       "Z    ",
                                       " 3 ",
                                       " 17 ",
                                       " 123456 ",
                                       " 9999999 "};
  expected.insert(expected.end(), before.begin() + 31, before.end());
  EXPECT_EQ(WriteBack(45), expected);
}

// CP437 bytes above 7Fh are letters like any other (a char is unsigned on ARM, signed on
// x86): read as they stand, padded and written back as they were, never taken for controls or
// ends of a value.
TEST_F(DoorSys, Cp437LettersAbove7FhAreReadAndWrittenBackAsTheyStand) {
  // A hex escape takes in every hex digit that follows it, so the letter after each one here must
  // not be 0 to 9 or A to F; the R and the L end theirs after one byte.
  const std::string name = "J\x81RGEN M\x9aLLER";
  // Where char is signed, FFh is -1, the usual value of EOF, and the bytes above 7Fh compare as
  // less than a blank. Either mix-up would cut or trim this value.
  const std::string city = "Z\x81rich \xe1\xa0\xff";
  const std::string date = "\xff\x80/23/26";
  Read(Joined(WithLines(doorSysLines, {{10, name}, {11, city}, {17, date}})));
  EXPECT_EQ(callerSession.userName, name);
  // The padding counts bytes: the city has 10 and gets 14 blanks, the date below has 8 and gets
  // 12.
  EXPECT_EQ(callerSession.city.Text(), city + std::string(24 - city.size(), ' '));
  EXPECT_EQ(callerSession.lastDateOn.Text(), date + std::string(20 - date.size(), ' '));
  const std::vector<std::string> written = WriteBack(45);
  // Stops the test before the indexes below could run past the end of a short result.
  ASSERT_GE(written.size(), 17u);
  EXPECT_EQ(written[9], name);
  EXPECT_EQ(written[10], callerSession.city.Text());
  EXPECT_EQ(written[16], callerSession.lastDateOn.Text());
}

// WWIV 5.9 writes the conferences a caller belongs to as a comma list. Read as an item the
// line would split at its commas and every later value move on, and the write-back corrupt
// lines 23 to 28; read whole, as the city, each value stays where the BBS wrote it.
TEST_F(DoorSys, AConferenceListWithCommasIsReadAndWrittenBackWhole) {
  const std::vector<std::string> wwiv = {"COM1:",
                                         "38400",
                                         "8",
                                         "1",
                                         "N",
                                         "Y",
                                         "N",
                                         "N",
                                         "N",
                                         "SYSOP",
                                         "Mountain View, CA",
                                         "650-555-1212",
                                         "650-555-1212",
                                         "",
                                         "255",
                                         "12",
                                         "12/31/99",
                                         "3600",
                                         "60",
                                         "GR",
                                         "25",
                                         "N",
                                         "1,2,3",
                                         "0",
                                         "12/31/99",
                                         "1",
                                         "Y",
                                         "0",
                                         "0",
                                         "0",
                                         "999999",
                                         "01/01/80",
                                         "C:\\WWIV\\",
                                         "C:\\WWIV\\GFILES\\",
                                         "The Sysop",
                                         "SYSOP",
                                         "00:00",
                                         "Y",
                                         "N",
                                         "N",
                                         "7",
                                         "0",
                                         "12/31/99",
                                         "12:00",
                                         "12:00",
                                         "32767",
                                         "0",
                                         "0",
                                         "0",
                                         "Comment, with a comma",
                                         "0",
                                         "0"};
  // Guards the list typed above: with a line too few or too many, each later value would be
  // checked against the wrong line.
  ASSERT_EQ(wwiv.size(), 52u);
  Read(Joined(wwiv));
  const CallerSession& s = callerSession;
  // Split at its commas, the line would give "1" here, 2 as the conference number and "3" as the
  // expiration date, so the three checks from here on catch it.
  EXPECT_EQ(s.conferences.Text(), "1,2,3" + std::string(45, ' '));
  EXPECT_EQ(s.conferenceNumber, 0);
  EXPECT_EQ(s.expirationDate.Text(), "12/31/99  ");
  EXPECT_EQ(s.userRecordNumber, 1);
  EXPECT_EQ(s.defaultProtocol.Text(), "Y    ");
  EXPECT_EQ(s.uploadFiles, 0);
  EXPECT_EQ(s.downloadFiles, 0);
  EXPECT_EQ(s.downloadBytes, 0);
  EXPECT_EQ(s.byteLimit, 999999);

  std::vector<std::string> expected = {"COM1:",
                                       " 38400 ",
                                       " 8 ",
                                       " 1 ",
                                       "N",
                                       "Y",
                                       "N",
                                       "N",
                                       "N",
                                       "SYSOP",
                                       "Mountain View, CA       ",
                                       "650-555-1212 ",
                                       "650-555-1212 ",
                                       std::string(12, ' '),
                                       " 255 ",
                                       " 12 ",
                                       "12/31/99            ",
                                       " 3600 ",
                                       " 60 ",
                                       "GR",
                                       " 25 ",
                                       "N",
                                       "1,2,3" + std::string(45, ' '),
                                       " 0 ",
                                       "12/31/99  ",
                                       " 1 ",
                                       "Y    ",
                                       " 0 ",
                                       " 0 ",
                                       " 0 ",
                                       " 999999 "};
  expected.insert(expected.end(), wwiv.begin() + 31, wwiv.end());
  EXPECT_EQ(WriteBack(60), expected);
}

TEST_F(DoorSys, GraphicsWordAndShortFiles) {
  const struct {
    const char* name;
    std::vector<std::string> lines;
    float graphicsMode;
    const char* line20;
  } cases[] = {
      {"no graphics on 7 data bits", WithLines(doorSysLines, {{3, "7"}}), 0, "7E"},
      {"no graphics on 8 data bits", doorSysLines, 0, "NG"},
      {"ANSI", doorSysLines, 1, "GR"},
      {"31 lines and 21 empty ones", WithLines(doorSysLines, {{52, ""}}), 1, "GR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    callerSession = CallerSession{};
    Read(Joined(c.lines));
    // Has to follow the read, which sets mode 1 from the "GR" in the file.
    callerSession.graphicsMode = c.graphicsMode;
    const std::vector<std::string> written = WriteBack(20);
    // Empty lines at the end count too: 52 lines in must give 52 out, and 31 must not grow.
    ASSERT_EQ(written.size(), c.lines.size());
    EXPECT_EQ(written[19], c.line20);
    EXPECT_EQ(written[17], " 1200 ");
    EXPECT_EQ(written[18], " 20 ");
    for (size_t k = 31; k < written.size(); ++k) EXPECT_EQ(written[k], "") << "line " << k + 1;
  }
}

TEST_F(DoorSys, TimeUsedUpIsWrittenAsNoneLeft) {
  Read(Joined(doorSysLines));
  // The session ended three minutes ago; both time lines stop at 0 instead of showing -180 and -3.
  const std::vector<std::string> written = WriteBack(-3);
  EXPECT_EQ(written[17], " 0 ");
  EXPECT_EQ(written[18], " 0 ");
}

TEST_F(DoorSys, AFileThatLostLinesSinceStartUpIsLeftAlone) {
  Read(Joined(doorSysLines));
  // Takes the place of the file after a good read, so the session is complete while the disk has
  // only 2 of the 31 lines. The lines returned by WriteBack do not matter here, only that the file
  // is the same byte for byte.
  Make("DOOR.SYS", "COM1:\r\n2400\r\n");
  WriteBack(20);
  EXPECT_EQ(Content("DOOR.SYS"), "COM1:\r\n2400\r\n");
}

TEST_F(DoorSys, AFileUpToTheLimitIsWrittenBackWholeAndALargerOneLeftAlone) {
  Read(Joined(doorSysLines));
  const std::string owned = Joined(doorSysLines);
  // The longest drop file: its last line holds nearly all of it, and comes back whole.
  const std::string longLine(longestDropFileBytes - owned.size() - 2, 'y');
  // The 2 taken off the length above makes room for this CR LF, so the file has exactly
  // longestDropFileBytes bytes and is still accepted.
  Make("DOOR.SYS", owned + longLine + "\r\n");
  const std::vector<std::string> written = WriteBack(20);
  ASSERT_EQ(written.size(), 32u);
  EXPECT_EQ(written[31], longLine);

  // Three bytes more, "z" and its CR LF, put the file over the limit.
  const std::string grown = owned + longLine + "\r\nz\r\n";
  Make("DOOR.SYS", grown);
  // WriteDoorSys is called directly because WriteBack drops its return value, the cause of the
  // refusal. The clock and the path are therefore set here again.
  SetTimeOfDay(12, 0, 30);
  doorConfig.dropFilePath = "C:\\door.sys";
  EXPECT_EQ(WriteDoorSys(), "it cannot be read again: " + root + "/DOOR.SYS: is " +
                                std::to_string(grown.size()) + " bytes, more than any drop file");
  EXPECT_EQ(Content("DOOR.SYS"), grown);
}

TEST_F(DoorSys, AFileThatEndsEarlyEndsTheDoorWritingNothing) {
  // In this style the child process starts the test program afresh and runs this test up to the
  // EXPECT_EXIT, so the lines before it are carried out in the child as well.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Thirty lines, one fewer than the read needs.
  const std::string shortFile =
      Joined(std::vector<std::string>(doorSysLines.begin(), doorSysLines.begin() + 30));
  Make("DOOR.SYS", shortFile);
  doorConfig.dropFilePath = "C:\\DOOR.SYS";
  EXPECT_EXIT(ReadDoorSys("", ""), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(Content("DOOR.SYS"), shortFile);
}

}  // namespace

}  // namespace quillon
