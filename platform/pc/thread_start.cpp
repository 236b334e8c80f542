/*
 * Starts threads through a replaceable function pointer and turns the exceptions of a failed start
 * into error numbers.
 */
#include "platform/pc/thread_start.h"

#include <cerrno>
#include <new>
#include <system_error>

namespace quillon {

namespace {

int StartHostThread(std::thread& thread, std::function<void()>& body) {
  try {
    // `thread` must not be joinable here: assigning over a running thread ends the process.
    thread = std::thread(std::move(body));
  } catch (const std::system_error& failure) {
    return failure.code().value();
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  return 0;
}

ThreadStarter threadStarter = StartHostThread;

}  // namespace

int StartThread(std::thread& thread, std::function<void()> body) {
  return threadStarter(thread, body);
}

ThreadStarter SetThreadStarter(ThreadStarter starter) {
  const ThreadStarter previous = threadStarter;
  // Null puts the real starter back.
  threadStarter = starter ? starter : StartHostThread;
  return previous;
}

}  // namespace quillon
