/*
 * Sets and returns the page prompts' texts in the shared pagePromptTexts; the references returned
 * show later changes too.
 */
#include "quillon/api/prompt_texts.h"

#include "output/page_prompts.h"

namespace quillon {

void SetMorePromptText(const std::string& text) { pagePromptTexts.more = text; }

const std::string& MorePromptText() { return pagePromptTexts.more; }

void SetPressAnyKeyText(const std::string& text) { pagePromptTexts.pressAnyKey = text; }

const std::string& PressAnyKeyText() { return pagePromptTexts.pressAnyKey; }

}  // namespace quillon
