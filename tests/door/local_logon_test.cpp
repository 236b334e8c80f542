/*
 * Tests the logon of a caller at the local keyboard, from key codes to the finished session. The
 * tests queue keys in typed, and a replacement keyboard interrupt feeds them to LocalLogon as it
 * asks for the name and the graphics choice. The results are then read from the global
 * callerSession and from video memory, where the questions and the echoed answers stand.
 */
#include "door/local_logon.h"

#include <deque>

#include "door_fixture.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/pc/cpu.h"
#include "platform/pc/video_memory.h"

namespace quillon {

namespace {

// Keys typed one at a time, each as the keyboard check before it asks; Enter once they are
// gone, so a read that wants more cannot hang the test.
std::deque<uint16_t> typed;

// Hands over a key only when a check finds the buffer empty, then passes every call on to the BIOS
// service, which so finds the key waiting. A queued key has its character in the low byte and its
// scan code in the high one.
void TypingKeyboard(Registers& regs) {
  if (High(regs.ax) == keyboardCheck && !KeyWaiting()) {
    const uint16_t key = typed.empty() ? '\r' : typed.front();
    if (!typed.empty()) typed.pop_front();
    PushKey(Low(key), High(key));
  }
  BiosKeyboardService(regs);
}

void Type(const std::string& text) {
  for (char c : text) typed.push_back(uint8_t(c));
}

// Rows count from 1 here but from 0 in video memory. Trailing blanks are cut; on a blank row the
// search finds nothing, and adding 1 wraps to a length of 0.
std::string Row(int row) {
  std::string text;
  for (int column = 0; column < 80; ++column)
    text += char(ReadVideoCell(0, row - 1, column).character);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

class LocalLogonTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    // Set after DoorTest::SetUp, which resets the machine.
    SetVector(biosKeyboardInterrupt, TypingKeyboard);
    typed.clear();
    doorConfig.bbsType = BbsType::LOCAL;
    doorConfig.sysopFirstName = "Sam";
    doorConfig.sysopLastName = "Sysop";
  }
};

TEST_F(LocalLogonTest, AsksTheNameAndGraphicsAndGivesFiveHundredMinutes) {
  SetTimeOfDay(10, 0, 30);
  Type("jane doe\r");
  Type("yes\r");
  LocalLogon();
  const CallerSession& s = callerSession;
  EXPECT_EQ(s.userName, "JANE DOE");
  EXPECT_EQ(s.firstName, "JANE");
  EXPECT_EQ(s.graphicsMode, 1);
  EXPECT_EQ(s.sysopName, "Sam Sysop");
  EXPECT_EQ(s.baudRate, 1);
  EXPECT_EQ(s.comPort, 0);
  EXPECT_EQ(s.dataBits, 8);
  EXPECT_EQ(s.nodeNumber, 1);
  EXPECT_EQ(s.byteLimit, 999);
  // 10:00 is minute 600 of the day, so the session ends at minute 1100.
  EXPECT_EQ(s.endMinute, 600 + 500);
  EXPECT_EQ(s.minutesLeft, 500);
  EXPECT_EQ(s.startTime, "10:00");
  EXPECT_EQ(s.pageBell, -1);
  EXPECT_EQ(s.callerAlarm, -1);
  EXPECT_EQ(s.displayOn, 0);
  EXPECT_EQ(s.printerOn, 0);
  EXPECT_EQ(outputState.currentForeground, 7);
  EXPECT_EQ(Row(1), "Please enter your full complete name? jane doe");
  EXPECT_EQ(ReadVideoCell(0, 0, 0).attribute & 0x0F, 14);
  EXPECT_EQ(Row(2), "Do you want ANSI graphics (Y/N)? yes");
  EXPECT_EQ(ReadVideoCell(0, 1, 0).attribute & 0x0F, 10);
  AdvanceClock(500 * 60);
  EXPECT_EQ(MinutesLeftNow(), 0);
}

TEST_F(LocalLogonTest, AnswersAsTyped) {
  const struct {
    const char* name;
    std::vector<uint16_t> keys;
    const char* userName;
    const char* firstName;
    float graphicsMode;
  } cases[] = {
      {"one word", {'s', 'a', 'm', '\r', 'n', '\r'}, "SAM", "SAM", 0},
      {"empty name, Enter alone", {'\r', '\r'}, "", "", 0},
      {"blanks around are dropped", {' ', 'a', ' ', 'b', ' ', '\r', ' ', 'y', '\r'}, "A B", "A", 1},
      {"backspace rubs out", {'x', 'y', 8, 8, 8, 'z', '\r', 'x', '\r'}, "Z", "Z", 0},
      {"comma and quotes kept",
       {'d', 'o', 'e', ',', '"', 'j', '"', '\r', 'Y', '\r'},
       "DOE,\"J\"",
       "DOE,\"J\"",
       1},
      {"extended and control keys edit nothing",
       {0x3B00, 'a', 1, 27, 'b', '\r', '\r'},
       "AB",
       "AB",
       0},
  };
  // In each case the first Enter ends the name and the second the graphics answer. A third
  // backspace after two letters does nothing, and a name without a blank is its own first name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    callerSession = CallerSession{};
    typed.assign(c.keys.begin(), c.keys.end());
    LocalLogon();
    EXPECT_EQ(callerSession.userName, c.userName);
    EXPECT_EQ(callerSession.firstName, c.firstName);
    EXPECT_EQ(callerSession.graphicsMode, c.graphicsMode);
  }
}

// Of 70 letters the last ten are neither kept nor echoed, and Enter still ends the answer.
TEST_F(LocalLogonTest, AnAnswerTakesAtMostSixtyCharacters) {
  Type(std::string(70, 'a') + "\r");
  EXPECT_EQ(ReadLocalLine(), std::string(60, 'a'));
  EXPECT_EQ(Row(1), std::string(60, 'a'));
}

}  // namespace

}  // namespace quillon
