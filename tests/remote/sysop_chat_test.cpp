// The sysop's chat inside a prompt: started with F10, ended with the local ESC, both sides'
// keys in their colours, long lines wrapped, the chat's minutes given back.
#include "remote/sysop_chat.h"

#include <string>

#include "dropfiles/caller_session.h"
#include "output/output_state.h"
#include "output/page_prompts.h"
#include "remote/caller_input.h"
#include "remote/sysop_keys.h"
#include "tests/remote/input_fixture.h"

namespace quillon {

namespace {

class SysopChatTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    StartRemoteSession();
    callerSession.userName = "JANE DOE";
    callerSession.sysopName = "Sam Sysop";
  }
};

const std::string prompt = "Go on? ";
const std::string greeting = "Hello, JANE DOE. This is Sam Sysop. ";
const std::string lightGreen = "\x1b[1;32;40m";
const std::string lightCyan = "\x1b[1;36;40m";

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The row of the caller window that starts with `text`, or 0.
int RowStarting(const std::string& text) {
  for (int row = 1; row <= 23; ++row)
    if (OutputTest::RowText(row).rfind(text, 0) == 0) return row;
  return 0;
}

TEST_F(SysopChatTest, BothSidesTypeIntoOneChatInTheirColours) {
  std::string duringChat;
  int chatRow = 0;
  Script({PressExtended(scanF10), Idle(), Press('h'), Press('i'), [&] { CallerTypes("yo\x1b"); },
          Idle(), Idle(), Idle(), PressExtended(scanF10),
          [&] {
            chatRow = RowStarting(greeting);
            duringChat = CallerReceived();
          },
          Press('\x1b'), Idle(), Press('y')});
  InputAnswer(prompt, 0, singleKey, 14);

  EXPECT_EQ(answerText, "y") << "the prompt answered after the chat";
  ASSERT_NE(chatRow, 0);
  EXPECT_EQ(Trimmed(RowText(chatRow)), greeting + "hiyo") << "the caller's ESC shows as a blank";
  EXPECT_EQ(Cell(chatRow, 1).attribute, 0x0A) << "the greeting in light green";
  EXPECT_EQ(Cell(chatRow, 37).attribute, 0x0A) << "the sysop's keys in light green";
  EXPECT_EQ(Cell(chatRow, 39).attribute, 0x0B) << "the caller's in light cyan";
  EXPECT_EQ(Trimmed(RowText(chatRow - 2)).rfind("Sysop started chat at 10:20", 0), 0u);
  EXPECT_EQ(Cell(chatRow - 2, 1).attribute, 0x0F);
  // The caller's ESC is a character of the chat, and F10 again starts no second chat.
  EXPECT_EQ(Occurrences(duringChat, "Sysop started chat"), 1);
  // The greeting left the caller in light green: the sysop's keys need no sequence. The
  // caller's ESC comes back as a blank: no byte typed starts a sequence on either screen.
  EXPECT_NE(duringChat.find("hi" + lightCyan + "yo "), std::string::npos);
  EXPECT_EQ(duringChat.find('\x1b', duringChat.find("hi" + lightCyan) + lightCyan.size() + 2),
            std::string::npos);
  const int endRow = RowStarting("Sysop ended chat at 10:20");
  ASSERT_GT(endRow, chatRow);
  EXPECT_EQ(Trimmed(RowText(endRow + 3)), prompt + "y") << "the prompt shown again";
}

// A page prompt's wait has an empty prompt: after the chat's end message the caller gets no
// second prompt, and the key that then comes ends the wait and is wiped.
TEST_F(SysopChatTest, APagePromptIsNotShownAgainAfterTheChat) {
  Script({PressExtended(scanF10), Press('\x1b'), Idle(), [&] { CallerTypes("k"); }});
  PressAnyKeyPrompt();
  EXPECT_EQ(answerText, "k");
  const std::string received = CallerReceived();
  const size_t ended = received.find("Sysop ended chat at 10:20");
  ASSERT_NE(ended, std::string::npos) << received;
  EXPECT_EQ(received.find("ANY KEY", ended), std::string::npos) << received;
  EXPECT_EQ(received.substr(received.size() - 4), "k\b \b") << received;
  const int endRow = RowStarting("Sysop ended chat at 10:20");
  ASSERT_NE(endRow, 0);
  EXPECT_EQ(Trimmed(RowText(1)), std::string(25, ' ') + "Press [ANY KEY] to continue:")
      << "where it stood";
  for (int row = 2; row <= 23; ++row)
    EXPECT_EQ(RowText(row).find("ANY KEY"), std::string::npos) << "row " << row;
  int row, column;
  CallerCursor(row, column);
  EXPECT_EQ(row, endRow + 3);
  EXPECT_EQ(column, 1);
}

TEST_F(SysopChatTest, ALongLineMovesItsLastWordToTheNextLine) {
  struct Case {
    const char* name;
    std::string typed;  // after the greeting, which ends at column 36
    std::string line, next;
  };
  const Case cases[] = {
      {"the partial word moves", std::string(30, 'a') + " " + std::string(12, 'b') + "cd",
       greeting + std::string(30, 'a'), std::string(12, 'b') + "cd"},
      {"the whole run since the greeting's last blank", std::string(50, 'x') + "y",
       Trimmed(greeting), std::string(50, 'x') + "y"},
  };
  for (const Case& c : cases) {
    Restart();
    SCOPED_TRACE(c.name);
    Script({PressExtended(scanF10), [&] { CallerTypes(c.typed); }});
    for (size_t i = 0; i < c.typed.size() + 4; ++i) consoleScript.push_back(Idle());
    consoleScript.push_back(Press('\x1b'));
    consoleScript.push_back(Press('\r'));
    InputAnswer(prompt, 0, singleKey, 14);
    const int row = RowStarting(greeting);
    ASSERT_NE(row, 0);
    EXPECT_EQ(Trimmed(RowText(row)), c.line);
    EXPECT_EQ(Trimmed(RowText(row + 1)), c.next);
  }
}

TEST_F(SysopChatTest, ALineWithoutABlankRunsOnAndStartsTheBufferAgain) {
  Script(
      {PressExtended(scanF10), Press('\r'), [&] { CallerTypes(std::string(78, 'x') + "yz a"); }});
  for (int i = 0; i < 86; ++i) consoleScript.push_back(Idle());
  consoleScript.push_back(Press('\x1b'));
  consoleScript.push_back(Press('\r'));
  InputAnswer(prompt, 0, singleKey, 14);
  const int row = RowStarting(std::string(78, 'x'));
  ASSERT_NE(row, 0);
  EXPECT_EQ(RowText(row), std::string(78, 'x') + "yz") << "not wrapped by the chat";
  EXPECT_EQ(Trimmed(RowText(row + 1)), " a") << "the window wrapped it, and the chat went on";
}

TEST_F(SysopChatTest, TheChatsWholeMinutesAreGivenBack) {
  struct Case {
    double seconds;
    float minutes;
  };
  for (const Case& c : {Case{59, 0}, Case{61, 1}, Case{185, 3}}) {
    Restart();
    SCOPED_TRACE(c.seconds);
    const float endBefore = callerSession.endMinute;
    Script({PressExtended(scanF10), After(c.seconds), Press('\x1b'), Press('\r')});
    InputAnswer(prompt, 0, singleKey, 14);
    EXPECT_EQ(callerSession.timeAdjustment, c.minutes);
    EXPECT_EQ(callerSession.endMinute, endBefore + c.minutes);
  }
}

}  // namespace

}  // namespace quillon
