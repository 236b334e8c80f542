#pragma once
// The logon of a caller at the local keyboard, when the sysop runs the door without a BBS: the
// caller's name and the graphics question on the local screen, 500 minutes, node 1. No port is
// opened and nothing is written back at the end.
#include <string>

namespace quillon {

void LocalLogon();

// A line typed at the local keyboard, echoed on the local screen: printable keys and Backspace
// edit it, Enter ends it, at most 60 characters; blanks around it are dropped. A comma or a
// quotation mark is kept as typed.
std::string ReadLocalLine();

}  // namespace quillon
