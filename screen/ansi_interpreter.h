#pragma once
// The ANSI interpreter: the character writer of a window whose `ansiOutput` is set.
#include <cstdint>

#include "screen/text_window.h"

namespace quillon {

// Returns true when the byte was consumed as part of an escape sequence (the cursor stays);
// otherwise it has been written like a plain character.
bool WriteAnsiCharacter(TextWindow& window, uint8_t byte);

}  // namespace quillon
