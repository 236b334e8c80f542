#pragma once
// Waiting for a caller on a listening socket, with the sysop's console showing on which port
// and for how long. Esc on the console, a hang-up signal or the end of `limit` give up; keys
// typed meanwhile are dropped, so none of them reaches the program.
#include <chrono>
#include <cstdint>

namespace quillon {

// The accepted connection, or -1 when nobody called.
int WaitForCaller(int listener, uint16_t port, std::chrono::milliseconds limit);

}  // namespace quillon
