#pragma once
// The two page prompts: a one-line prompt in colour, one key, then the prompt line wiped so
// that output goes on where the prompt stood.
#include <string>

// "Y" go on, "N" stop, "C" continuous; any other key counts as "Y". The answer is also left
// in answerText.
std::string MorePrompt();

// Waits for any key.
void PressAnyKeyPrompt();
