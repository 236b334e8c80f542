// Questions that return their answers: a line, one of some keys, yes or no.
#include "quillon/api/ask.h"

#include <gtest/gtest.h>

#include <string>

#include "quillon/input.h"
#include "tests/remote/input_fixture.h"

namespace quillon {

namespace {

using quillon::Colour;

// Plays scripted keys against the question functions and compares the value returned with the
// cells on the local screen or the bytes sent to the caller. The steps go to Script before a
// question is asked, because the call returns only once it has its answer. The session is remote,
// so keys can come from the caller or from the sysop.
class AskTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    StartRemoteSession();
  }
};

TEST_F(AskTest, ALineIsEchoedInTheColourAsked) {
  // The backspace takes back the b, then c and d fill the three places, so e and f are dropped:
  // "acd".
  Script({[&] { CallerTypes("ab\bcdef\r"); }});
  EXPECT_EQ(quillon::Ask("Name? ", 3, Colour::yellow), "acd") << "at most 3 characters";
  EXPECT_EQ(RowText(1).substr(0, 10), "Name? acd ");
  EXPECT_EQ(Cell(1, 1).attribute, 14);
  // "Name? " takes columns 1 to 6, so the answer starts in column 7.
  EXPECT_EQ(Cell(1, 7).attribute, 14) << "the answer in the prompt's colour";

  // The framework's own prompt keeps its light cyan answer.
  Script({[&] { CallerTypes("z\r"); }});
  InputAnswer("Go? ", 0, noLimit, 14);
  EXPECT_EQ(answerText, "z");
  EXPECT_EQ(Cell(2, 5).attribute, 11);
}

TEST_F(AskTest, OnlyAnAllowedKeyAnswersUpperCased) {
  // The A inside the arrow key's sequence ESC [ A must not count as the allowed key a; the first
  // real answer is q.
  Script({[&] { CallerTypes("x\r\x1b[Aq"); }});
  EXPECT_EQ(quillon::AskKey("Choice? ", "ynqa"), 'Q');
  EXPECT_EQ(CallerReceived(), "Q\r\n") << "the others were passed over unseen";

  Script({Press('a')});
  EXPECT_EQ(quillon::AskKey("Again? ", "A"), 'A') << "the sysop's keys answer too";
}

TEST_F(AskTest, YesOrNo) {
  struct Case {
    const char* name;
    std::string typed;
    bool defaultYes;
    bool answer;
    std::string received;
  };
  const Case cases[] = {
      {"Y", "Y", false, true, "Y\r\n"},
      {"n in lower case", "n", true, false, "N\r\n"},
      {"Enter takes the default yes", "\r", true, true, "\r\n"},
      {"Enter takes the default no", "\r", false, false, "\r\n"},
      {"other keys are passed over", "x1 y", false, true, "Y\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    promptTaken = false;
    Script({[&] { CallerTypes(c.typed); }});
    EXPECT_EQ(quillon::AskYesNo("Sure? ", c.defaultYes), c.answer);
    EXPECT_EQ(CallerReceived(), c.received);
  }
}

}  // namespace

}  // namespace quillon
