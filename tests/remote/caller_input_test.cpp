// Waiting for an answer: keys of the sysop's console and of the caller's line, the keyboard
// time-out, the sysop's hot keys and the status line kept up while the door waits.
#include "remote/caller_input.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "door/door_config.h"
#include "dropfiles/caller_session.h"
#include "output/output_state.h"
#include "platform/dos/dos.h"
#include "platform/pc/video_memory.h"
#include "remote/sysop_keys.h"
#include "tests/remote/input_fixture.h"
#include "tests/temp_folder.h"

namespace quillon {

namespace {

using CallerInputTest = InputTest;

// Seven characters with the closing blank, so on row 1 the echo starts at column 8 and one echoed
// key leaves the cursor at column 9.
const std::string prompt = "Go on? ";
const std::string expired = "Sorry, but your keyboard time has expired!";

// On a row of blanks find_last_not_of gives npos, adding 1 wraps to 0 and the whole text is
// erased.
std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST_F(CallerInputTest, TheConsoleAnswersAPrompt) {
  struct Case {
    const char* name;
    int maximumLength;
    int suppressNewline;
    std::vector<ConsoleStep> steps;
    std::string answer;
    std::string row1;
    int cursorRow, cursorColumn;
  };
  // In line mode a, b, Backspace, c, Enter builds "a", "ab", "a", "ac", and the Backspace also
  // wipes the b from row 1. In single-key mode the first key taken as an answer ends the wait, so
  // no Enter follows it.
  const Case cases[] = {
      {"Enter is an empty answer", singleKey, 0, {Press('\r')}, "", "Go on?", 2, 1},
      {"a key is the answer, echoed, then a new line",
       singleKey,
       0,
       {Press('y')},
       "y",
       "Go on? y",
       2,
       1},
      {"no new line when suppressed", singleKey, 1, {Press('y')}, "y", "Go on? y", 1, 9},
      {"a backspace on an empty answer erases nothing",
       singleKey,
       0,
       {Press('\b'), Press('y')},
       "y",
       "Go on? y",
       2,
       1},
      {"line mode: backspace takes the last character back",
       noLimit,
       0,
       {Press('a'), Press('b'), Press('\b'), Press('c'), Press('\r')},
       "ac",
       "Go on? ac",
       2,
       1},
      {"line mode: extended keys never reach the answer",
       noLimit,
       0,
       {PressExtended(0x3B), Press('x'), PressExtended(0x3C), Press('\r')},
       "x",
       "Go on? x",
       2,
       1},
      {"control characters and codes above 127 are taken as typed, a control shown as a blank",
       noLimit,
       0,
       {Press('\x01'), Press('\xE9'), Press('\r')},
       "\x01\xE9",
       "Go on?  \xE9",
       2,
       1},
  };
  for (const Case& c : cases) {
    Restart();
    SCOPED_TRACE(c.name);
    outputState.suppressInputNewline = c.suppressNewline;
    consoleScript.assign(c.steps.begin(), c.steps.end());
    InputAnswer(prompt, 0, c.maximumLength, 14);
    EXPECT_EQ(answerText, c.answer);
    EXPECT_EQ(Trimmed(RowText(1)), c.row1);
    int row, column;
    CallerCursor(row, column);
    EXPECT_EQ(row, c.cursorRow);
    EXPECT_EQ(column, c.cursorColumn);
    // The suppression is good for one prompt: the flag is back at 0 when InputAnswer returns and
    // has to be set again for the next.
    EXPECT_EQ(outputState.suppressInputNewline, 0);
    EXPECT_TRUE(consoleScript.empty());
  }
}

// The count of 12 from before is dropped, not carried on: the prompt's two line ends (the second
// argument) and the answer's one give 3 instead of 15. The same three line ends take the cursor
// from row 1 to row 4.
TEST_F(CallerInputTest, ThePromptStartsTheCountAndLeavesLightCyan) {
  outputState.lineCount = 12;
  Script({Press('\r')});
  InputAnswer(prompt, 2, singleKey, 14);
  EXPECT_EQ(Cell(1, 1).attribute, 0x0E) << "the prompt in its colour";
  EXPECT_EQ(outputState.currentForeground, 11);
  EXPECT_EQ(outputState.lineCount, 3) << "two lines after the prompt and the answer's";
  int row, column;
  CallerCursor(row, column);
  EXPECT_EQ(row, 4);
}

// Each case: the switches before, the keys of the console, the switches after and how the
// status line shows them (row 24 from column 40, row 25 from column 73).
TEST_F(CallerInputTest, HotKeysToggleTheSwitchesAndRedrawTheStatusLine) {
  // On is -1 and off is 0. The F3 cases show that its toggle turns off exactly -1: 5 becomes -1,
  // and -1 becomes 0.
  struct Switches {
    float printerOn, pageBell, callerAlarm, exitToDos, sysopNext;
  };
  struct Case {
    const char* name;
    Switches before;
    std::vector<uint8_t> keys;
    Switches after;
    std::string row24, row25;
  };
  const Case cases[] = {
      {"F3 turns the printer on", {0, 0, 0, 0, 0}, {scanF3}, {-1, 0, 0, 0, 0}, "(P)", " 10:20"},
      {"F3 turns any other value on", {5, 0, 0, 0, 0}, {scanF3}, {-1, 0, 0, 0, 0}, "(P)", " "},
      {"F3 again turns it off", {-1, 0, 0, 0, 0}, {scanF3}, {0, 0, 0, 0, 0}, "()", " "},
      {"F4 the page bell", {0, 0, 0, 0, 0}, {scanF4}, {0, -1, 0, 0, 0}, "(B)", " "},
      {"F7 the caller alarm", {0, -1, 0, 0, 0}, {scanF7}, {0, -1, -1, 0, 0}, "(BA)", " "},
      {"Alt-X takes over from sysop next",
       {0, 0, 0, 0, -1},
       {scanAltX},
       {0, 0, 0, -1, 0},
       "()",
       "X10:20"},
      {"Alt-X twice clears both",
       {0, 0, 0, 0, -1},
       {scanAltX, scanAltX},
       {0, 0, 0, 0, 0},
       "()",
       " 10:20"},
      {"Alt-N takes over from exit to DOS",
       {0, 0, 0, -1, 0},
       {scanAltN},
       {0, 0, 0, 0, -1},
       "()",
       "N10:20"},
      {"F1 and F2 do nothing", {0, 0, 0, 0, 0}, {0x3B, 0x3C}, {0, 0, 0, 0, 0}, "()", " 10:20"},
  };
  for (const Case& c : cases) {
    Restart();
    SCOPED_TRACE(c.name);
    // Differs from the fixture's clock of 10:20, so the 10:20 expected from column 74 on cannot be
    // the start time.
    callerSession.startTime = "10:15";
    callerSession.printerOn = c.before.printerOn;
    callerSession.pageBell = c.before.pageBell;
    callerSession.callerAlarm = c.before.callerAlarm;
    callerSession.exitToDos = c.before.exitToDos;
    callerSession.sysopNext = c.before.sysopNext;
    for (uint8_t key : c.keys) consoleScript.push_back(PressExtended(key));
    consoleScript.push_back(Press('\r'));
    InputAnswer(prompt, 0, singleKey, 14);
    EXPECT_EQ(answerText, "");
    EXPECT_EQ(callerSession.printerOn, c.after.printerOn);
    EXPECT_EQ(callerSession.pageBell, c.after.pageBell);
    EXPECT_EQ(callerSession.callerAlarm, c.after.callerAlarm);
    EXPECT_EQ(callerSession.exitToDos, c.after.exitToDos);
    EXPECT_EQ(callerSession.sysopNext, c.after.sysopNext);
    // The loop draws the status line before the first key, so what shows is the hot key's.
    EXPECT_EQ(RowText(24).substr(39, c.row24.size()), c.row24);
    EXPECT_EQ(RowText(25).substr(72, c.row25.size()), c.row25);
  }
}

TEST_F(CallerInputTest, TheStatusLineIsRedrawnOnceWhenTheClockOrTheMinutesLeftChange) {
  struct Case {
    const char* name;
    ConsoleStep change;
  };
  const Case cases[] = {
      {"the clock's minute",
       [] {
         // With the clock 60 seconds on, the minutes left would drop by one too; moving the end by
         // a minute keeps them level, so only the clock's minute changes.
         MoveClock(60);
         callerSession.endMinute += 1;
       }},
      {"the minutes left", [] { callerSession.endMinute += 1; }},
  };
  // Rows and columns count from 0 here, so this is the first cell of row 25. A redraw of the
  // status line overwrites the '#'.
  auto mark = [] { WriteVideoCell(0, 24, 0, VideoCell{'#', 0x07}); };
  auto marked = [] { return ReadVideoCell(0, 24, 0).character == '#'; };
  for (const Case& c : cases) {
    Restart();
    SCOPED_TRACE(c.name);
    bool keptWhileUnchanged = false, redrawn = false, keptAfterwards = false;
    // The status line is already drawn when the first step runs. Pass 1 marks it, pass 2 finds the
    // mark and makes the change, pass 3 finds it redrawn and marks again, pass 4 leaves room for a
    // second redraw, pass 5 checks that there was none and presses Enter.
    Script({mark,
            [&] {
              keptWhileUnchanged = marked();
              c.change();
            },
            [&] {
              redrawn = !marked();
              mark();
            },
            Idle(),
            [&] {
              keptAfterwards = marked();
              PushKey('\r', 0);
            }});
    InputAnswer("", 0, singleKey, 14);
    EXPECT_TRUE(keptWhileUnchanged);
    EXPECT_TRUE(redrawn);
    EXPECT_TRUE(keptAfterwards);
  }
}

// Six minutes left become five once the clock moves 60 seconds, which brings the warning. More
// passes follow with the same five minutes, so a count of 1 shows that it is not repeated.
TEST_F(CallerInputTest, TheTimeLimitIsWatchedWhileNobodyTypes) {
  callerSession.endMinute = SessionMinute() + 6;
  Script({After(60), Idle(), Press('\r')});
  InputAnswer(prompt, 0, singleKey, 14);
  EXPECT_EQ(Occurrences(CallerScreen(), "You have 5 minutes remaining."), 1);
  EXPECT_EQ(lastTimeWarning, 5);
}

// Keyboard time-out. Each step runs at one pass; a clock move takes effect at the next pass.
struct TimeOutCase {
  const char* name;
  double startTime;
  int maximumLength;
  std::vector<ConsoleStep> steps;
};

const double morning = 10 * 3600 + 20 * 60 + 10;
// This is 86280 s. With 300 s allowed, the deadline falls at 86580, past the day's 86400 s, where
// the time of day reads 180: comparing plain times of day would go wrong.
const double beforeMidnight = 23 * 3600 + 58 * 60;

// The session started at the case's time of day, with time to spare and its keys queued.
void StartCase(const TimeOutCase& c) {
  // The clock is set before the session starts, and the end is counted from there. A hundred
  // minutes outlast the longest case, 500 s, so the session's time limit stays out of the way.
  SetClockTo(c.startTime);
  StartSessionClock();
  callerSession.endMinute = SessionMinute() + 100;
  consoleScript.assign(c.steps.begin(), c.steps.end());
}

TEST_F(CallerInputTest, KeysBeforeTheDeadlineLeaveTheDoorWaiting) {
  // The fixture allows 300 s. In the line-mode case 499 s go by in all, but only 299 of them after
  // the y, which set a new deadline.
  const TimeOutCase cases[] = {
      {"299 seconds without a key", morning, singleKey, {After(299), Press('y')}},
      {"the same across midnight", beforeMidnight, singleKey, {After(299), Press('y')}},
      {"a character in line mode renews the deadline",
       morning,
       noLimit,
       {After(200), Press('y'), After(299), Press('\r')}},
  };
  for (const TimeOutCase& c : cases) {
    Restart();
    SCOPED_TRACE(c.name);
    StartCase(c);
    InputAnswer(prompt, 0, c.maximumLength, 14);
    EXPECT_EQ(answerText, "y");
  }
}

// Shows on stderr, as the program ends, what the sysop's screen shows.
void ReportScreen() { std::fprintf(stderr, "%s", OutputTest::CallerScreen().c_str()); }

TEST_F(CallerInputTest, NobodyTypingForTheKeyboardTimeOutEndsTheDoor) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Exactly 300 s is already too long. Three times 100 s with a Backspace and F3 between them
  // reach the same deadline because neither moves it, whereas a y at 200 s moves it to 500 s.
  const TimeOutCase cases[] = {
      {"300 seconds without a key", morning, singleKey, {After(300)}},
      {"the same across midnight", beforeMidnight, singleKey, {After(300)}},
      {"backspaces and hot keys do not renew the deadline",
       morning,
       noLimit,
       {After(100), Press('\b'), After(100), PressExtended(scanF3), After(100)}},
      {"nor in single-key mode", morning, singleKey, {After(150), Press('\b'), After(150)}},
      {"a renewed deadline passes too", morning, noLimit, {After(200), Press('y'), After(300)}},
  };
  for (const TimeOutCase& c : cases) {
    Restart();
    SCOPED_TRACE(c.name);
    StartCase(c);
    EXPECT_EXIT(
        {
          AddEndRoutine(ReportScreen);
          InputAnswer(prompt, 0, c.maximumLength, 14);
          std::fprintf(stderr, "returned\n");
        },
        testing::ExitedWithCode(0), expired);
  }
}

// The drop file the door ends with, for the end routine to show and remove.
std::string dropFileDir;

// Runs in the child as it exits. It takes no arguments, so the folder reaches it through
// dropFileDir.
void ReportSwitches() {
  std::ifstream file(dropFileDir + "/PCBOARD.SYS", std::ios::binary);
  std::string record(std::istreambuf_iterator<char>(file), {});
  std::fprintf(stderr, "switches [%s]\n", record.substr(0, 9).c_str());
}

TEST_F(CallerInputTest, ToggledSwitchesGoBackToTheBbsInTheDropFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const TempFolder folder("quillon-input");
  dropFileDir = folder.Path().string();
  // Display -1, printer 0, page bell -1 and alarm 0 take two columns each, the exit letter one;
  // blanks fill the record up to 128 bytes. The session is set by hand below to agree with it.
  std::string record = "-1 0-1 0 " + std::string(128 - 9, ' ');
  std::ofstream(dropFileDir + "/PCBOARD.SYS", std::ios::binary) << record;
  doorConfig.bbsType = BbsType::PCB14;
  doorConfig.dropFilePath = dropFileDir + "/PCBOARD.SYS";
  callerSession.displayOn = -1;
  callerSession.pageBell = -1;
  // F3 turns the printer's 0 into -1, Alt-X puts an X into the ninth byte, and the time-out ends
  // the door, which writes the record. The alarm's zero comes back as "0 " where the record had "
  // 0".
  Script({PressExtended(scanF3), PressExtended(scanAltX), After(300)});
  EXPECT_EXIT(
      {
        AddEndRoutine(ReportSwitches);
        InputAnswer(prompt, 0, singleKey, 14);
      },
      testing::ExitedWithCode(0), "switches \\[-1-1-10 X\\]");
}

// The caller on COM1: whatever bytes the caller sends are characters, never hot keys.
class CallerLineTest : public InputTest {
 protected:
  // The base goes first because it resets the serial driver and clears callerLine; in the other
  // order the line just attached would be lost.
  void SetUp() override {
    InputTest::SetUp();
    StartRemoteSession();
  }
};

TEST_F(CallerLineTest, TheCallersKeysAnswerAndAreEchoed) {
  struct Case {
    const char* name;
    int maximumLength;
    // The received text starts after the prompt, which the fixture throws away at the first pass.
    std::string typed, answer, received;
  };
  // A character taken back is sent as backspace, blank, backspace, which wipes it on the caller's
  // terminal. The DEL literal is split because a d right after \x7f would be read as another hex
  // digit.
  const Case cases[] = {
      {"a key", singleKey, "y", "y", "y\r\n"},
      {"Enter", singleKey, "\r", "", "\r\n"},
      {"a line with a backspace", noLimit, "ab\bc\r", "ac", "ab\b \bc\r\n"},
      // DEL is what most terminals send for their Backspace key.
      {"a line with a DEL", noLimit,
       "abc\x7f"
       "d\r",
       "abd", "abc\b \bd\r\n"},
      {"DEL answers a single-key prompt, unechoed", singleKey, "\x7f", "\x7f", "\r\n"},
      {"Backspace does not", singleKey, "\by", "y", "y\r\n"},
      {"backspaces on an empty answer send nothing", noLimit, "\b\bx\r", "x", "x\r\n"},
      {"a zero byte and 00h as a key, echoed as blanks", noLimit, std::string("\0\0z\r", 4),
       std::string("\0\0z", 3), "  z\r\n"},
      {"an escape sequence, echoed with a blank for its ESC", noLimit, "\x1b[2J\a\r", "\x1b[2J\a",
       " [2J \r\n"},
  };
  for (const Case& c : cases) {
    Restart();
    SCOPED_TRACE(c.name);
    CallerTypes(c.typed);
    InputAnswer(prompt, 0, c.maximumLength, 14);
    EXPECT_EQ(answerText, c.answer);
    EXPECT_EQ(CallerReceived(), c.received);
    EXPECT_EQ(RemoteKeysWaiting(), 0);
  }
}

// On the console a hot key is a zero character with a scan code. The same two bytes from the line
// have to stay two characters, or the caller could work the sysop's switches.
TEST_F(CallerLineTest, TheSysopsHotKeysSentByTheCallerAreOnlyCharacters) {
  const std::string sequences[] = {
      "\x1b[15~",                // F5 as a terminal sends it
      "\x1b[19~",                // F8
      "\x1b[21~",                // F10
      std::string("\0\x3F", 2),  // F5 as the BIOS stores it
      std::string("\0\x42", 2),  // F8
      std::string("\0\x44", 2),  // F10
      std::string("\0\x3D", 2),  // F3
      std::string("\0\x2D", 2),  // Alt-X
  };
  for (const std::string& sequence : sequences) {
    SCOPED_TRACE(testing::PrintToString(sequence));
    Restart();
    CallerTypes(sequence + "\r");
    InputAnswer(prompt, 0, noLimit, 14);
    EXPECT_EQ(answerText, sequence) << "line mode";
    EXPECT_EQ(CallerReceived(), LiteralText(sequence) + "\r\n");

    Restart();
    CallerTypes(sequence);
    InputAnswer(prompt, 0, singleKey, 14);
    EXPECT_EQ(answerText, sequence.substr(0, 1)) << "single key";
    // The first byte answers, unechoed; a terminal's escape sequence is taken whole.
    EXPECT_EQ(CallerReceived(), "\r\n");
    // An escape sequence leaves nothing waiting; a BIOS pair of two bytes leaves its second one
    // for the next prompt.
    EXPECT_EQ(RemoteKeysWaiting(), sequence[0] == '\x1b' ? 0 : int(sequence.size()) - 1);

    EXPECT_EQ(callerSession.printerOn, 0);
    EXPECT_EQ(callerSession.exitToDos, 0);
    EXPECT_EQ(callerSession.sysopNext, 0);
  }
}

// CallerTypes returns with the c already in the receive buffer, and the s is pressed at the first
// keyboard check, so both wait in the same pass. Taking the s must not use up the c.
TEST_F(CallerLineTest, TheConsoleGoesFirstAndTheCallersKeyWaitsForTheNextPass) {
  CallerTypes("c");
  Script({Press('s')});
  InputAnswer(prompt, 0, singleKey, 14);
  EXPECT_EQ(answerText, "s");
  EXPECT_EQ(RemoteKeysWaiting(), 1);
  EXPECT_EQ(GetCallerKey(), "c");
  EXPECT_EQ(GetCallerKey(), "");
}

}  // namespace

}  // namespace quillon
