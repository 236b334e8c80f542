#pragma once
// The macros of printed texts: "@USER@", "@TIMELEFT@", "@CLS@" and the rest.
#include <string>

// What the token (from its opening "@" to its closing "@") shows; empty for a token that is
// no macro, and for the action macros, which act here. The result is shown as it stands:
// codes in it (a caller's name, say) are never interpreted.
std::string ExpandMacro(const std::string& token);

// The token is a macro's name.
bool IsMacro(const std::string& token);
