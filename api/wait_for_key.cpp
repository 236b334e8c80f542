#include "quillon/api/wait_for_key.h"

#include <algorithm>
#include <string>

#include "quillon/input.h"
#include "remote/caller_input.h"
#include "remote/prompt_wait.h"

namespace quillon {

namespace {

// The keyboard time-out runs from the last key any wait took, across the calls of a door
// that waits in a loop; a prompt answered meanwhile starts it again.
float idleDeadline = 0;
bool idleRunning = false;
uint64_t answersSeen = 0;

}  // namespace

std::optional<Key> WaitForKey(std::chrono::milliseconds timeout) {
  if (!idleRunning || AnswersCompleted() != answersSeen) {
    idleDeadline = KeyboardDeadline();
    idleRunning = true;
  }
  PromptWait wait;
  wait.bareKey = true;
  wait.maximumLength = singleKey;
  wait.giveUpSeconds = double(std::max<std::chrono::milliseconds::rep>(timeout.count(), 0)) / 1000;
  wait.deadline = idleDeadline;
  // The last prompt's answer stays what it was for a door that reads it.
  const std::string answerBefore = answerText;
  RunPromptWait(wait);
  std::string key;
  key.swap(answerText);
  answerText = answerBefore;
  answersSeen = AnswersCompleted();
  idleDeadline = wait.deadline;  // a shell (F5) renews it
  if (key.empty()) return std::nullopt;
  idleRunning = false;
  return Key{key[0], wait.answeredBySysop};
}

}  // namespace quillon
