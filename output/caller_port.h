#pragma once
// Where the output pipeline meets the serial driver directly, bypassing the remote channel's
// checks: the plain characters of a coded text.

namespace quillon {

// One plain character of a coded text, straight to the port (WritePort).
void WritePortCharacter(char character);

}  // namespace quillon
