// The More and Press-any-key prompts: one key from either side, the prompt wiped afterwards,
// and the automatic paging of line ends.
#include "output/page_prompts.h"

#include <string>
#include <vector>

#include "output/output_state.h"
#include "output/print_text.h"
#include "output/utility_commands.h"
#include "remote/caller_input.h"
#include "tests/remote/input_fixture.h"

namespace quillon {

namespace {

using PagePromptsTest = InputTest;

const std::string moreText = "More [Y]es, [N]o, [C]ontinous?";
const std::string pressAnyKeyText = "                         Press [ANY KEY] to continue:";

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void ExpectWipedAtColumnOne(int row) {
  EXPECT_EQ(Trimmed(OutputTest::RowText(row)), "");
  int cursorRow, cursorColumn;
  OutputTest::CallerCursor(cursorRow, cursorColumn);
  EXPECT_EQ(cursorRow, row);
  EXPECT_EQ(cursorColumn, 1);
}

TEST_F(PagePromptsTest, TheMorePromptsAnswer) {
  struct Case {
    char key;
    std::string answer;
  };
  const Case cases[] = {{'y', "Y"},  {'N', "N"}, {'n', "N"}, {'c', "C"},
                        {'\r', "Y"}, {' ', "Y"}, {'q', "Y"}};
  for (const Case& c : cases) {
    Restart();
    SCOPED_TRACE(std::string(1, c.key));
    outputState.lineCount = 12;
    bool promptShown = false;
    Script({[&] {
      promptShown = Trimmed(RowText(1)) == moreText && Cell(1, 7).attribute == 0x0C &&
                    Cell(1, 1).attribute == 0x0E;
      PushKey(uint8_t(c.key), 0);
    }});
    outputState.utilityCommand = "more";
    RunUtilityCommand();
    EXPECT_TRUE(promptShown) << "Y in light red, the rest yellow";
    EXPECT_EQ(outputState.utilityResult, c.answer);
    EXPECT_EQ(answerText, c.answer);
    EXPECT_EQ(outputState.lineCount, 0);
    EXPECT_EQ(outputState.suppressInputNewline, 0);
    ExpectWipedAtColumnOne(1);
  }
}

TEST_F(PagePromptsTest, TheCallerAnswersAndItsScreenIsWipedToo) {
  StartRemoteSession();
  outputState.utilityResult = "kept";
  Script({Idle(), [&] { CallerTypes("x"); }});
  outputState.utilityCommand = "PRES";
  RunUtilityCommand();
  EXPECT_EQ(outputState.utilityResult, "kept");
  ExpectWipedAtColumnOne(1);
  // The prompt is 53 characters wide, and the caller's key was echoed after it.
  std::string wipe;
  for (int i = 0; i < 54; ++i) wipe += "\b \b";
  EXPECT_EQ(CallerReceived(), "x" + wipe);
}

// A prompt that follows text on its row wipes back to where it began; one too long for the
// rest of the row gives up the leading blanks that centre it, or else starts the next line.
TEST_F(PagePromptsTest, AWipeKeepsTheTextBeforeThePromptOnItsRow) {
  struct Case {
    std::string before;
    bool more;
    std::string shown;  // row 1 while the prompt waits
    int row, column;    // the cursor afterwards
  };
  const std::string browsing = "  1   Browsing the menus";
  const std::string row30(30, '-'), row50(50, '-');
  const Case cases[] = {
      {"Node 3 ", false, "Node 3 " + pressAnyKeyText, 1, 8},
      {browsing, false, browsing + pressAnyKeyText, 1, 25},
      // 53 characters and the key from column 31 would reach column 84.
      {row30, false, row30 + pressAnyKeyText.substr(5), 1, 31},
      {row30, true, row30 + moreText, 1, 31},
      {row50, true, row50, 2, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.before + (c.more ? "@MORE@" : "@WAIT@"));
    PrintText(c.before, 0, 0, 14);
    std::string shown;
    Script({[&] {
      shown = Trimmed(RowText(1));
      PushKey('k', 0);
    }});
    if (c.more) MorePrompt();
    else PressAnyKeyPrompt();
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(Trimmed(RowText(1)), Trimmed(c.before));
    EXPECT_EQ(Trimmed(RowText(2)), "");
    int row, column;
    CallerCursor(row, column);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(column, c.column);
  }
}

// The caller's keys at a @WAIT@ prompt: every byte but a Backspace answers it, DEL and the
// other control keys included, and only one that shows as a character is echoed: a control
// key or the rest of an escape sequence would act on the caller's terminal.
TEST_F(PagePromptsTest, WhichKeysAnswerAWaitAndWhichAreEchoed) {
  struct Case {
    const char* name;
    std::string typed;
    std::string answer, echoed;
    std::string next;  // the caller's key read after the prompt
  };
  const Case cases[] = {
      {"a letter", "k", "k", "k", ""},
      {"DEL, a key like any other here", "\x7f", "\x7f", "", ""},
      {"Ctrl-A", "\x01", "\x01", "", ""},
      {"Ctrl-C", "\x03", "\x03", "", ""},
      {"Tab", "\t", "\t", "", ""},
      {"Backspace erases the empty answer and waits on", "\bk", "k", "k", ""},
      {"ESC alone", "\x1b", "\x1b", "", ""},
      {"ESC and a letter: the letter is the next key", "\x1bk", "\x1b", "", "k"},
      {"F5 as a CSI sequence, taken whole", "\x1b[15~", "\x1b", "", ""},
      {"F2 as an SS3 sequence", "\x1bOQ", "\x1b", "", ""},
      {"F1 as the Linux console sends it", "\x1b[[A", "\x1b", "", ""},
  };
  for (const Case& c : cases) {
    SetUp();
    SCOPED_TRACE(c.name);
    StartRemoteSession();
    Script({Idle(), [&] { CallerTypes(c.typed); }});
    PrintText("@WAIT@", 0, 0, 7);
    EXPECT_EQ(answerText, c.answer);
    std::string wipe;
    for (size_t i = 0; i < 53 + c.echoed.size(); ++i) wipe += "\b \b";
    EXPECT_EQ(CallerReceived(), c.echoed + wipe);
    EXPECT_EQ(GetCallerKey(), c.next);
    EXPECT_EQ(Trimmed(RowText(1)), "");
  }
}

// Lines printed one by one in each paging mode: where prompts came, and that every line's text
// is still there afterwards.
TEST_F(PagePromptsTest, AutomaticPagingPromptsAfterEveryFullPage) {
  struct Case {
    int pagingMode;
    int prompts;
  };
  for (const Case& c : std::vector<Case>{{0, 0}, {1, 2}, {2, 2}, {3, 0}}) {
    Restart();
    SCOPED_TRACE(c.pagingMode);
    outputState.pagingMode = c.pagingMode;
    int prompts = 0;
    std::vector<std::string> rowsAtPrompt;
    for (int i = 0; i < c.prompts; ++i) {
      consoleScript.push_back([&] {
        ++prompts;
        rowsAtPrompt.push_back(Trimmed(RowText(22)) + "|" + Trimmed(RowText(23)));
        PushKey('y', 0);
      });
    }
    for (int k = 1; k <= 50; ++k) PrintText("line " + std::to_string(k), 0, 1, 7);
    EXPECT_EQ(prompts, c.prompts);
    if (c.prompts == 0) {
      EXPECT_EQ(Trimmed(RowText(22)), "line 50");
      continue;
    }
    const std::string prompt = c.pagingMode == 1 ? moreText : pressAnyKeyText;
    EXPECT_EQ(rowsAtPrompt[0], "line 24|" + prompt) << "after 24 lines, on a line of its own";
    EXPECT_EQ(rowsAtPrompt[1], "line 48|" + prompt);
    EXPECT_EQ(Trimmed(RowText(22)), "line 50") << "no line was wiped with a prompt";
    EXPECT_EQ(Trimmed(RowText(21)), "line 49");
    EXPECT_EQ(Trimmed(RowText(20)), "line 48");
  }
}

TEST_F(PagePromptsTest, TheMacrosOfTheTwoPrompts) {
  Script({Press('n'), Press('z')});
  PrintText("a@MORE@b@WAIT@c", 0, 0, 7);
  EXPECT_EQ(Trimmed(RowText(1)), "abc") << "each prompt wiped only itself";
  EXPECT_EQ(outputState.utilityResult, "N") << "the More answer is left, though not used";
  EXPECT_TRUE(consoleScript.empty());
}

}  // namespace

}  // namespace quillon
