/*
 * Answers every question about machine time from the installed clock, or from the host's steady
 * clock while none is installed. Separately keeps a list of watchers, under its own mutex, to be
 * told when a clock moves.
 */
#include "platform/pc/machine_clock.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace quillon {

namespace {

// The release store and acquire load pair up, so a thread that sees the pointer also sees the
// clock it points to fully built.
std::atomic<MachineClock*> installed{nullptr};

// Never destroyed: a wire that lives to the program's exit still leaves the list then.
struct Watchers {
  std::mutex mutex;
  std::vector<ClockWatcher*> list;  // guarded by mutex
};

Watchers& TheWatchers() {
  static Watchers* const watchers = new Watchers;
  return *watchers;
}

}  // namespace

namespace detail {
MachineClock* InstalledClock() { return installed.load(std::memory_order_acquire); }
}  // namespace detail

void SetMachineClock(MachineClock* clock) { installed.store(clock, std::memory_order_release); }

MachineClock::TimePoint MachineNow() {
  MachineClock* clock = detail::InstalledClock();
  return clock ? clock->Now() : std::chrono::steady_clock::now();
}

MachineClock::TimePoint HostDeadline(MachineClock::TimePoint until) {
  MachineClock* clock = detail::InstalledClock();
  return clock ? clock->HostDeadline(until) : until;
}

// Negative when the machine's clock is behind: at 7 s against the host's 10 s it gives -3 s.
MachineClock::Duration MachineClockAhead() {
  MachineClock* clock = detail::InstalledClock();
  return clock ? clock->Now() - std::chrono::steady_clock::now() : MachineClock::Duration::zero();
}

void WatchMachineClock(ClockWatcher& watcher) {
  Watchers& watchers = TheWatchers();
  std::lock_guard<std::mutex> guard(watchers.mutex);
  watchers.list.push_back(&watcher);
}

// Waits for the mutex TellClockWatchers holds through its calls, so no ClockMoved is still running
// on return; calling this from within ClockMoved would deadlock.
void UnwatchMachineClock(ClockWatcher& watcher) {
  Watchers& watchers = TheWatchers();
  std::lock_guard<std::mutex> guard(watchers.mutex);
  auto& list = watchers.list;
  list.erase(std::remove(list.begin(), list.end(), &watcher), list.end());
}

void TellClockWatchers() {
  Watchers& watchers = TheWatchers();
  std::lock_guard<std::mutex> guard(watchers.mutex);
  for (ClockWatcher* watcher : watchers.list) watcher->ClockMoved();
}

}  // namespace quillon
