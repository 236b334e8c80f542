#pragma once
// The far side's threads (the wires, the console's keys, the web client) start here, so that
// a host out of threads or memory is a failure its caller reports, never an abort.
#include <functional>
#include <thread>

namespace quillon {

// Starts `body` on `thread`: 0, or why the host could not (EAGAIN when the machine is out of
// process ids, ENOMEM).
int StartThread(std::thread& thread, std::function<void()> body);

// How threads are started; tests put in one that fails. Returns the one it replaces.
using ThreadStarter = int (*)(std::thread& thread, std::function<void()>& body);
ThreadStarter SetThreadStarter(ThreadStarter starter);

}  // namespace quillon
