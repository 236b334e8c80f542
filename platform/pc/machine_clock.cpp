#include "platform/pc/machine_clock.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace quillon {

namespace {

std::atomic<MachineClock*> installed{nullptr};

std::mutex watchersMutex;
std::vector<ClockWatcher*> watchers;  // guarded by watchersMutex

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

MachineClock::Duration MachineClockAhead() {
  MachineClock* clock = detail::InstalledClock();
  return clock ? clock->Now() - std::chrono::steady_clock::now() : MachineClock::Duration::zero();
}

void WatchMachineClock(ClockWatcher& watcher) {
  std::lock_guard<std::mutex> guard(watchersMutex);
  watchers.push_back(&watcher);
}

void UnwatchMachineClock(ClockWatcher& watcher) {
  std::lock_guard<std::mutex> guard(watchersMutex);
  watchers.erase(std::remove(watchers.begin(), watchers.end(), &watcher), watchers.end());
}

void TellClockWatchers() {
  std::lock_guard<std::mutex> guard(watchersMutex);
  for (ClockWatcher* watcher : watchers) watcher->ClockMoved();
}

}  // namespace quillon
