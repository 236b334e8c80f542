#pragma once
// A machine clock that moves only when told: for tests, which step time instead of sleeping
// for it to pass. It starts at the host's time of its making and is the machine's clock while
// it exists.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/pc/machine_clock.h"

namespace quillon {

class ManualClock final : public MachineClock {
 public:
  ManualClock();
  ~ManualClock() override;
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  TimePoint Now() const override;
  TimePoint HostDeadline(TimePoint) const override { return TimePoint::max(); }
  void WaitBegins() override;
  void WaitEnds() override;

  // Moves time on by `step` and, as a timer tick would, wakes the machine and every far-side
  // thread that waits on the clock.
  void Advance(Duration step);
  // Waits until the program's thread is in a wait on this clock (`inWait`) or out of it, at
  // most `limit` of the host's time; false when it did not come to that.
  bool AwaitWait(bool inWait, std::chrono::milliseconds limit);

 private:
  std::atomic<Duration::rep> now;
  std::mutex waitsMutex;
  std::condition_variable waitsChanged;
  int waiting = 0;  // guarded by waitsMutex
};

}  // namespace quillon
