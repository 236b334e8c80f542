#pragma once
// What one InputAnswer call keeps while it waits, a sysop chat inside it included.
#include <cstdint>
#include <string>

namespace quillon {

struct PromptWait {
  std::string prompt;  // shown again when a chat ends; a page prompt's is empty
  int lines = 0;
  int maximumLength = 0;
  int colour = 0;
  int answerColour = 11;  // light cyan, as InputAnswer echoes
  // A single key answers only when its upper-case form is one of these ('\r' for Enter); the
  // others are passed over unseen. Empty: any key answers.
  std::string allowedKeys;
  // Any key answers as it came, not shown and ending no line, and nothing is shown before
  // the wait; it gives up once `giveUpSeconds` have passed (outside a chat) when that is 0 or
  // more, leaving answerText empty.
  bool bareKey = false;
  double giveUpSeconds = -1;
  double started = 0;            // time of day the wait began, seconds
  bool answeredBySysop = false;  // the key of a bare wait came from the local keyboard
  float deadline = 0;
  std::string clockShown;  // "HH:MM" and minutes left as the status line shows them
  float minutesShown = 0;

  bool chatActive = false;
  int32_t chatStart = 0;  // whole seconds of the day
  std::string answerBeforeChat;
  int maximumLengthBeforeChat = 0;
};

// The prompt, the empty lines after it and the answer so far; then the answer's colour.
void ShowPrompt(const PromptWait& wait);
// The same on a line that messages of the sysop's have started: a wipe goes back only to there.
void ShowPromptAgain(const PromptWait& wait);

}  // namespace quillon
