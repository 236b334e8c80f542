#pragma once
// The "@" code language of printed texts and the ANSI colour sequences it turns into (in
// quillon/print.h).
#include <string>
#include <string_view>

#include "quillon/print.h"

namespace quillon {

// Text that went to the caller as it stands: an escape sequence in it may have changed the
// caller's colours, so the next colour is sent whatever it is.
void CallerSawRawText(std::string_view text);

}  // namespace quillon
