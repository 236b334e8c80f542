#pragma once
// The sound of a BEL written to a window, as the library's bell mode says.

void SoundWindowBell();
