/*
 * Turns a Colour into its number; keep returns first, so blink has no effect on it.
 */
#include "api/colour_number.h"

#include "quillon/print.h"

namespace quillon {

int ColourNumber(Colour colour, bool blink) {
  if (colour == Colour::keep) return keepColours;
  return int(colour) + (blink ? blinkingColours : 0);
}

}  // namespace quillon
