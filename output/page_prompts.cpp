#include "output/page_prompts.h"

#include "door/door_config.h"
#include "output/output_state.h"
#include "output/print_text.h"
#include "output/utility_commands.h"
#include "quillon/print.h"
#include "remote/caller_input.h"

namespace quillon {

PagePromptTexts pagePromptTexts;

namespace {

constexpr int promptColour = yellow;

// Shows the prompt and reads one key into answerText; the key does not end the line. The wait
// itself has an empty prompt: after a sysop chat or shell it goes on without the text again.
void AskOneKey(const std::string& prompt) {
  outputState.lineCount = 0;
  outputState.suppressInputNewline = 1;
  const int length = int(doorConfig.morePromptLength);
  PrintFittedPrompt(prompt, length == singleKey, promptColour);
  InputAnswer("", 0, length, promptColour);
}

// Back to where the prompt began, so the text of a row the prompt followed stays.
void WipePrompt() { EraseToColumn(promptColumn); }

}  // namespace

std::string MorePrompt() {
  AskOneKey(pagePromptTexts.more);
  answerText = UpperCase(answerText);
  if (answerText != "Y" && answerText != "N" && answerText != "C") answerText = "Y";
  WipePrompt();
  return answerText;
}

void PressAnyKeyPrompt() {
  AskOneKey(pagePromptTexts.pressAnyKey);
  WipePrompt();
}

}  // namespace quillon
