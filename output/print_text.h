#pragma once
// The one way a text reaches the caller and the sysop's screen, and the small operations around
// it (in quillon/print.h).
#include <string>
#include <string_view>

#include "quillon/print.h"

// Whether the hardware cursor is shown, as ShowLocalCursor shows it, on the caller window's
// cursor: then putting it back there changes nothing.
bool LocalCursorOnCallerWindow();
