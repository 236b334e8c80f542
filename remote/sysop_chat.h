#pragma once
// The sysop breaking into a prompt to talk with the caller: both type into one chat line, the
// sysop's keys in light green and the caller's in light cyan, on both screens.
#include "remote/prompt_wait.h"

namespace quillon {

// F10 on the local keyboard at a prompt.
void StartChat(PromptWait& wait);
// ESC on the local keyboard during a chat: the caller gets the chat's minutes back and the
// prompt is shown again.
void EndChat(PromptWait& wait);
// With the cursor in the wrap column: the word being typed moves to a new line.
void WrapChatLine();

// The column at which a chat line wraps.
constexpr int chatWrapColumn = 79;

}  // namespace quillon
