/*
 * Keeps the time in an atomic count that Advance moves, and counts the waits in progress under a
 * mutex, so that another thread can block until the program sleeps or runs.
 */
#include "platform/pc/manual_clock.h"

#include "platform/pc/cpu.h"

namespace quillon {

ManualClock::ManualClock() : now(std::chrono::steady_clock::now().time_since_epoch().count()) {
  SetMachineClock(this);
}

ManualClock::~ManualClock() { SetMachineClock(nullptr); }

MachineClock::TimePoint ManualClock::Now() const { return TimePoint(Duration(now.load())); }

void ManualClock::WaitBegins() {
  std::lock_guard<std::mutex> guard(waitsMutex);
  ++waiting;
  waitsChanged.notify_all();
}

void ManualClock::WaitEnds() {
  std::lock_guard<std::mutex> guard(waitsMutex);
  --waiting;
  waitsChanged.notify_all();
}

void ManualClock::Advance(Duration step) {
  // The time moves before the wake-ups, so a woken thread already sees the new time when it looks
  // again.
  now.fetch_add(step.count());
  {
    MachineGuard guard;
    WakeMachine();
  }
  TellClockWatchers();
}

bool ManualClock::AwaitWait(bool inWait, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(waitsMutex);
  return waitsChanged.wait_for(lock, limit, [&] { return (waiting > 0) == inWait; });
}

}  // namespace quillon
