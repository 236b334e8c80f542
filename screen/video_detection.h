#pragma once
// Which adapter the screen is on: the video segment the windows write to, and whether cell
// accesses must wait for a retrace.

namespace quillon {

// Sets the library's default segment and no-snow flag.
void DetectVideoAdapter();

}  // namespace quillon
