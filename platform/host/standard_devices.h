#pragma once
// Where DOS's standard devices lead on this host: standard input is the console's keyboard
// (NUL without a console), and standard error is the host's stderr unless that is the
// caller's line or the terminal the console draws on, where a message would go to the caller
// or tear the picture, or the null device; a message that reaches no stderr goes to the
// system log (/dev/log) when no run log is kept.

namespace quillon {

void ConnectStandardDevices();

// Standard error reaches the host's stderr, as ConnectStandardDevices last found.
bool StandardErrorFree();

}  // namespace quillon
