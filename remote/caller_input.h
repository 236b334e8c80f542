#pragma once
// Waiting for the caller (InputAnswer and its companions, in quillon/input.h).
#include <cstdint>
#include <string>

#include "quillon/input.h"

namespace quillon {

struct PromptWait;

// The column where the prompt shown last began: a prompt wipes back to it.
extern int promptColumn;

// Prints a prompt where the cursor stands, fitted beside what its row holds already, with room
// for the key that answers it when asked; promptColumn is where it began.
void PrintFittedPrompt(const std::string& prompt, bool roomForKey, int colour);

// The keyboard deadline of a key typed now: whole seconds of the time of day.
float KeyboardDeadline();
// True once the time of day has reached the deadline, midnight passing in between included.
bool KeyboardDeadlineReached(float deadline);

// InputAnswer's wait for a prompt already described in `wait`: shows it, then waits until the
// answer is complete (or a bare wait gives up) and leaves it in answerText.
void RunPromptWait(PromptWait& wait);
// How many prompts an answer completed so far: a door's idle time starts again at each.
uint64_t AnswersCompleted();

}  // namespace quillon
