/*
 * Builds a PromptWait from a prompt's text, length limit and colour, runs it and returns what was
 * typed. Question fills in the wait and its keyboard deadline, the callers add the keys they
 * allow, and Answer runs it and copies the result out of the shared answerText.
 */
#include "quillon/api/ask.h"

#include <algorithm>
#include <climits>

#include "api/colour_number.h"
#include "output/output_state.h"
#include "quillon/input.h"
#include "quillon/prompts.h"
#include "remote/caller_input.h"
#include "remote/prompt_wait.h"

namespace quillon {

namespace {

// A prompt in the colour asked, answered in it too; keep: the colour the prompt leaves.
PromptWait Question(std::string_view prompt, int maximumLength, Colour colour) {
  PromptWait wait;
  wait.prompt = std::string(prompt);
  wait.maximumLength = maximumLength;
  wait.colour = ColourNumber(colour);
  wait.answerColour = colour == Colour::keep ? keepColours : wait.colour;
  wait.deadline = KeyboardDeadline();
  return wait;
}

std::string Answer(PromptWait wait) {
  RunPromptWait(wait);
  return answerText;
}

}  // namespace

std::string Ask(std::string_view prompt, size_t maxLength, Colour colour) {
  // A limit of 0 becomes noLimit; anything above INT_MAX is cut to it, so the cast cannot turn
  // negative.
  const int length = maxLength == 0 ? noLimit : int(std::min<size_t>(maxLength, INT_MAX));
  return Answer(Question(prompt, length, colour));
}

char AskKey(std::string_view prompt, std::string_view allowed, Colour colour) {
  PromptWait wait = Question(prompt, singleKey, colour);
  wait.allowedKeys = UpperCase(std::string(allowed));
  const std::string key = Answer(wait);
  return key.empty() ? '\0' : key[0];
}

bool AskYesNo(std::string_view prompt, bool defaultYes, Colour colour) {
  PromptWait wait = Question(prompt, singleKey, colour);
  wait.allowedKeys = "YN\r";
  const std::string key = Answer(wait);
  // An empty answer takes the default; any other answer except "Y" is no.
  return key.empty() ? defaultYes : key == "Y";
}

}  // namespace quillon
