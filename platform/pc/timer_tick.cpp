#include "platform/pc/timer_tick.h"

#include <algorithm>
#include <atomic>

#include "platform/pc/cpu.h"
#include "platform/pc/machine_clock.h"
#include "platform/pc/pic8259.h"
#include "platform/pc/pit8253.h"

namespace quillon {

namespace {

using Clock = std::chrono::steady_clock;  // its time points; the time is MachineNow()

constexpr double pitInputHz = 1193182.0;
constexpr auto shortestPeriod = std::chrono::milliseconds(1);
constexpr int timerIrq = 0;
constexpr Clock::rep stopped = Clock::time_point::max().time_since_epoch().count();

// Channel 0's count as the program set it (0 counts 65536, the BIOS's value).
Clock::duration TickPeriod() QUILLON_REQUIRES(machineLock) {
  double count = pit.Channel(0).reload ? pit.Channel(0).reload : 65536;
  auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(count / pitInputHz));
  return std::max<Clock::duration>(period, shortestPeriod);
}

// When the next tick is due; `stopped` while the tick is off. Written under the machine lock,
// read without it by the safe points' quick check.
std::atomic<Clock::rep> nextTick{stopped};
bool wanted = true;  // program thread only
std::atomic<uint64_t> ticksRaised{0};

Clock::time_point NextTick() { return Clock::time_point(Clock::duration(nextTick.load())); }

}  // namespace

void StartTimerTick() {
  wanted = true;
  MachineGuard guard;
  if (nextTick.load() == stopped)
    nextTick.store((MachineNow() + TickPeriod()).time_since_epoch().count());
}

void StopTimerTick() {
  wanted = false;
  MachineGuard guard;
  nextTick.store(stopped);
}

void BootTimerTick() {
  if (wanted) StartTimerTick();
}

bool TimerTickDue() {
  return nextTick.load(std::memory_order_relaxed) <= MachineNow().time_since_epoch().count();
}

bool RaiseDueTimerTick(bool each) {
  AssertMachineLockHeld();
  const auto now = MachineNow();
  auto next = NextTick();
  if (nextTick.load() == stopped || now < next) return false;
  PulseIrq(timerIrq);
  ++ticksRaised;
  next += TickPeriod();
  if (!each && next <= now) next = now + TickPeriod();
  nextTick.store(next.time_since_epoch().count());
  return true;
}

std::chrono::steady_clock::time_point TimerTickAfter(int count) {
  if (nextTick.load() == stopped) return Clock::time_point::max();
  return NextTick() + (count - 1) * TickPeriod();
}

uint64_t TimerTicksRaised() { return ticksRaised; }

}  // namespace quillon
