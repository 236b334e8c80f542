#pragma once
// The terminal's own key strings, from its terminfo entry (TERM).
#include "platform/host/console/console_keys.h"

namespace quillon {

// Adds the extended keys the terminfo entry names; nothing when there is no entry.
void AddTerminfoKeys(KeyDecoder& decoder, int terminalFd);

}  // namespace quillon
