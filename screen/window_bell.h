#pragma once
// The sound of a BEL written to a window, as the library's bell mode says.

namespace quillon {

void SoundWindowBell();

// The BIOS teletype's BEL: the speaker sounds and the screen is not touched.
void BiosTeletypeBell();

}  // namespace quillon
