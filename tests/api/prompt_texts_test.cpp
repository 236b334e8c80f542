// The page prompts' texts a door sets.
#include "quillon/api/prompt_texts.h"

#include <gtest/gtest.h>

#include "output/page_prompts.h"
#include "tests/remote/input_fixture.h"

namespace quillon {

namespace {

// Sets the page prompts' texts and checks them through the getters and on the screen while a
// prompt waits for its key. The texts live in the global pagePromptTexts, so TearDown puts the
// defaults back for the next test.
class PromptTextsTest : public InputTest {
 protected:
  void TearDown() override {
    pagePromptTexts = PagePromptTexts{};
    InputTest::TearDown();
  }
};

TEST_F(PromptTextsTest, TheDefaultsAreTheFrameworksOwn) {
  EXPECT_EQ(quillon::MorePromptText(), "More [@X0CY@X0E]es, [@X0CN@X0E]o, [@X0CC@X0E]ontinous? ");
  EXPECT_EQ(quillon::PressAnyKeyText(),
            "                         Press [@X0CANY KEY@X0E] to continue:");
}

TEST_F(PromptTextsTest, ThePromptsShowTheTextsSet) {
  quillon::SetMorePromptText("Weiter (@X0CJ@X0E/N)? ");
  quillon::SetPressAnyKeyText("Taste!");
  EXPECT_EQ(quillon::MorePromptText(), "Weiter (@X0CJ@X0E/N)? ");
  std::string shown;
  int keyColour = 0;
  // The first step copies the row while the prompt still stands, before the key ends it.
  Script({[&] {
            shown = RowText(1);
            // Codes take no columns: "Weiter (" fills 8, so the J, coloured by @X0C, is in column
            // 9.
            keyColour = Cell(1, 9).attribute;
          },
          Press('n')});
  EXPECT_EQ(MorePrompt(), "N") << "its keys stay Y, N and C";
  EXPECT_EQ(shown.substr(0, 16), "Weiter (J/N)?   ");
  EXPECT_EQ(keyColour, 12);
  Script({[&] { shown = RowText(1); }, Press('x')});
  PressAnyKeyPrompt();
  EXPECT_EQ(shown.substr(0, 7), "Taste! ");
}

}  // namespace

}  // namespace quillon
