#pragma once
/// @file
/// Asking the caller: a line of text, one of a few keys, or yes or no. Every question waits
/// as the framework's prompts do: the sysop's hot keys work (F10 chat, F5 shell, F8 back to
/// the BBS, ...), the time limit and the keyboard time-out are kept, and a caller who hangs up
/// ends the door.
#include <cstddef>
#include <string>
#include <string_view>

#include "quillon/api/print.h"

namespace quillon {

/// Shows the prompt (its codes carried out) in `colour` and reads a line of up to
/// `maxLength` characters (0: no limit), echoed in the same colour, until Enter. The answer
/// is the caller's: show it with PrintLiteral.
std::string Ask(std::string_view prompt, size_t maxLength, Colour colour = Colour::lightCyan);

/// Shows the prompt and waits for one of the `allowed` keys (letters in any case); returns
/// it upper-cased and shown after the prompt. Other keys are passed over.
char AskKey(std::string_view prompt, std::string_view allowed, Colour colour = Colour::lightCyan);

/// Shows the prompt and waits for Y or N in any case, or Enter for `defaultYes`.
bool AskYesNo(std::string_view prompt, bool defaultYes, Colour colour = Colour::lightCyan);

}  // namespace quillon
