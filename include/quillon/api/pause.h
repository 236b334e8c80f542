#pragma once
/// @file
/// Letting time pass without spending the processor on it.
#include <chrono>

namespace quillon {

/// Sleeps for `time` while the serial line and the timer are still served; takes no key (a
/// key typed meanwhile waits for the next question). For a short wait between two tries of
/// a file another node holds, not for waiting on the caller (use WaitForKey).
void Pause(std::chrono::milliseconds time);

}  // namespace quillon
