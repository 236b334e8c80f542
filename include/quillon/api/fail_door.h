#pragma once
/// @file
/// Ending the door because it cannot go on.
#include <string>

namespace quillon {

/// Ends the door as failed: the message (shown literally) in light red on both screens, on
/// standard error and in the run log; the drop file written back; exit code 1. Before
/// StartDoor has read the drop file, the message goes to the sysop's screen alone and nothing
/// is written back.
[[noreturn]] void FailDoor(const std::string& message);

}  // namespace quillon
