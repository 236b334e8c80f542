#include "output/page_prompts.h"

#include "door/door_config.h"
#include "door/pc_colours.h"
#include "output/output_state.h"
#include "output/print_text.h"
#include "remote/caller_input.h"

namespace {

const std::string morePromptText = "More [@X0CY@X0E]es, [@X0CN@X0E]o, [@X0CC@X0E]ontinous? ";
const std::string pressAnyKeyText =
    "                         Press [@X0CANY KEY@X0E] to continue:";
constexpr int promptColour = yellow;

// Shows the prompt and reads one key into answerText; the key does not end the line.
void AskOneKey(const std::string& prompt) {
  outputState.lineCount = 0;
  outputState.suppressInputNewline = 1;
  PrintText(prompt, 0, 0, promptColour);
  InputAnswer("", 0, int(doorConfig.morePromptLength), promptColour);
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

}  // namespace

std::string MorePrompt() {
  AskOneKey(morePromptText);
  for (char& c : answerText) c = UpperAscii(c);
  if (answerText != "Y" && answerText != "N" && answerText != "C") answerText = "Y";
  EraseLine();
  return answerText;
}

void PressAnyKeyPrompt() {
  AskOneKey(pressAnyKeyText);
  EraseLine();
}
