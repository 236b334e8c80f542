#pragma once
// The one way a text reaches the caller and the sysop's screen, and the small operations around
// it (in quillon/print.h).
#include <string>
#include <string_view>

#include "quillon/print.h"

namespace quillon {

// Whether the hardware cursor is shown, as ShowLocalCursor shows it, on the caller window's
// cursor: then putting it back there changes nothing.
bool LocalCursorOnCallerWindow();

// Whether a literal print shows `text` as it stands: it holds no byte that it blanks. Rows are
// asked eight bytes at a time.
bool PrintableAsIs(std::string_view text);

// A macro's value as LiteralText shows it, but for its zero bytes, which go out as they are:
// a fixed field no drop file filled holds them, and a terminal shows nothing for them.
std::string MacroValueText(std::string_view text);

// PrintRow's fields always printed one by one: what the one print of a row must match.
void PrintRowFieldByField(std::span<const RowField> fields, int colour);

}  // namespace quillon
