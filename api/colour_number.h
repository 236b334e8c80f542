#pragma once
// The design's colour numbers for the modern layer's colours.
#include "quillon/api/print.h"

namespace quillon {

// keepColours for Colour::keep; 16 more for a blinking foreground.
int ColourNumber(Colour colour, bool blink = false);

}  // namespace quillon
