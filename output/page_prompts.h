#pragma once
// The two page prompts (MorePrompt and PressAnyKeyPrompt, in quillon/prompts.h).
#include <string>

#include "quillon/prompts.h"

namespace quillon {

const std::string defaultMorePromptText = "More [@X0CY@X0E]es, [@X0CN@X0E]o, [@X0CC@X0E]ontinous? ";
const std::string defaultPressAnyKeyText =
    "                         Press [@X0CANY KEY@X0E] to continue:";

// The prompts' texts, which a door may set.
struct PagePromptTexts {
  std::string more = defaultMorePromptText;
  std::string pressAnyKey = defaultPressAnyKeyText;
};

extern PagePromptTexts pagePromptTexts;

}  // namespace quillon
