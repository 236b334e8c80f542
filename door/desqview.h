#pragma once
// The DESQview multitasker: whether it runs, and where it wants the door's screen written.
#include <cstdint>

namespace quillon {

// Major version x 100 + minor version; 0 when DESQview is absent. Asked once per run.
uint16_t DesqviewVersion();

// The segment of the video buffer of the door's window; 0 when DESQview is absent.
uint16_t DesqviewVideoBuffer();

}  // namespace quillon
