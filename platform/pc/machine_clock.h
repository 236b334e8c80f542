#pragma once
// The machine's clock: the time the timer tick, the UARTs and the paced line go by. It is the
// host's steady clock unless a test puts a ManualClock in its place, whose time moves only when
// the test advances it; the program's waits then end when it moves, never by the host's time.
#include <chrono>
#include <condition_variable>

namespace quillon {

class MachineClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;

  virtual ~MachineClock() = default;
  virtual TimePoint Now() const = 0;
  // When, on the host's steady clock, a wait until `until` ends by itself: max() for a clock
  // that moves only by hand, since moving it wakes whatever waits on it.
  virtual TimePoint HostDeadline(TimePoint until) const = 0;
  // The program's thread begins or ends a wait on the clock (machine lock held).
  virtual void WaitBegins() {}
  virtual void WaitEnds() {}
};

// The clock in use; nullptr puts the host's steady clock back. The clock must outlive its use.
void SetMachineClock(MachineClock* clock);
MachineClock::TimePoint MachineNow();
MachineClock::TimePoint HostDeadline(MachineClock::TimePoint until);
// How far the machine's clock stands ahead of the host's steady clock (0 while it is the host's
// own): the DOS clock moves with it.
MachineClock::Duration MachineClockAhead();

// A far-side thread that sleeps until a time of the machine's clock: woken when a clock moved by
// hand moves.
class ClockWatcher {
 public:
  virtual void ClockMoved() = 0;

 protected:
  ~ClockWatcher() = default;
};
void WatchMachineClock(ClockWatcher& watcher);
// Once it returns, `watcher` is called no more.
void UnwatchMachineClock(ClockWatcher& watcher);
void TellClockWatchers();

// One wait of the program's thread on `signal`, `lock` held, until it is signalled or the clock
// reaches `until`; true when the clock has.
template <typename Lock>
bool WaitOnMachineClock(std::condition_variable_any& signal, Lock& lock,
                        MachineClock::TimePoint until);

namespace detail {
MachineClock* InstalledClock();
}

template <typename Lock>
bool WaitOnMachineClock(std::condition_variable_any& signal, Lock& lock,
                        MachineClock::TimePoint until) {
  MachineClock* clock = detail::InstalledClock();
  if (!clock) return signal.wait_until(lock, until) == std::cv_status::timeout;
  if (clock->Now() >= until) return true;
  const auto hostUntil = clock->HostDeadline(until);
  clock->WaitBegins();
  if (hostUntil == MachineClock::TimePoint::max()) {
    signal.wait(lock);
  } else {
    signal.wait_until(lock, hostUntil);
  }
  clock->WaitEnds();
  return clock->Now() >= until;
}

}  // namespace quillon
