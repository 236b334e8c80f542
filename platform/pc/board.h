#pragma once
// The whole PC: resetting it puts every chip, the BIOS data area, video memory and the vector
// table into their power-on state.

namespace quillon {

void ResetMachine();

}  // namespace quillon
