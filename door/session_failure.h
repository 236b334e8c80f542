#pragma once
// A failure's end: before the session exists as start-up's failures end (nothing written
// back), after it through ExitDoor, so that the drop file is written back in every case.
#include <string>

namespace quillon {

// From here on a failure ends through ExitDoor.
void NoteSessionStarted();
bool SessionStarted();

// The message and its cause in light red on the local screen, on standard error and in the
// run log; exit code 1.
[[noreturn]] void FailDoor(const std::string& message, const std::string& cause);

}  // namespace quillon
