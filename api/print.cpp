/*
 * Unpacks PrintOptions into the separate arguments of the older print calls, with the bell as 1 or
 * 0.
 */
#include "quillon/api/print.h"

#include "api/colour_number.h"
#include "quillon/print.h"

namespace quillon {

void Print(std::string_view text, const PrintOptions& options) {
  PrintText(text, options.bell ? 1 : 0, options.newLines,
            ColourNumber(options.colour, options.blink));
}

void PrintLiteral(std::string_view text, const PrintOptions& options) {
  // Four arguments select the other overload, so this does not call itself.
  PrintLiteral(text, options.bell ? 1 : 0, options.newLines,
               ColourNumber(options.colour, options.blink));
}

}  // namespace quillon
