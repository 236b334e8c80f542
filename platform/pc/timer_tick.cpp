#include "platform/pc/timer_tick.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <pthread.h>

#include "platform/pc/cpu.h"
#include "platform/pc/pic8259.h"
#include "platform/pc/pit8253.h"
#include "platform/pc/power.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double pitInputHz = 1193182.0;
constexpr auto shortestPeriod = std::chrono::milliseconds(1);
constexpr int timerIrq = 0;

std::atomic<uint64_t> ticksRaised{0};

// Channel 0's count as the program set it (0 counts 65536, the BIOS's value).
Clock::duration TickPeriod() {
  MachineGuard guard;
  double count = pit.Channel(0).reload ? pit.Channel(0).reload : 65536;
  auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(count / pitInputHz));
  return std::max<Clock::duration>(period, shortestPeriod);
}

struct TickThread {
  std::mutex mutex;
  std::condition_variable stopSignal;
  bool stopping = false;  // guarded by mutex
  bool wanted = true;     // program thread only
  bool registered = false;  // the power-off and fork routines are in place
  bool forking = false;     // the thread was running when fork() began
  std::thread thread;

  ~TickThread() { Stop(); }

  void Run() {
    auto period = TickPeriod();
    auto next = Clock::now() + period;
    std::unique_lock lock(mutex);
    while (!stopSignal.wait_until(lock, next, [this] { return stopping; })) {
      lock.unlock();
      {
        MachineGuard guard;
        PulseIrq(timerIrq);
      }
      ++ticksRaised;
      period = TickPeriod();
      lock.lock();
      next += period;
      auto now = Clock::now();
      if (next <= now) next = now + period;
    }
  }

  void Launch() { thread = std::thread([this] { Run(); }); }

  void Stop() {
    if (!thread.joinable()) return;
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    stopSignal.notify_all();
    thread.join();
    stopping = false;
  }
};

// Made at the first start, after the machine lock exists, so it is destroyed before it.
TickThread& Ticks() {
  static TickThread ticks;
  return ticks;
}

// A forked child has no tick thread, and one that held the machine lock would leave it held:
// the thread stops for the fork and starts again on both sides.
void StopForFork() {
  Ticks().forking = Ticks().thread.joinable();
  Ticks().Stop();
}

void RestartAfterFork() {
  if (Ticks().forking) Ticks().Launch();
  Ticks().forking = false;
}

}  // namespace

void StartTimerTick() {
  TickThread& ticks = Ticks();
  ticks.wanted = true;
  if (ticks.thread.joinable()) return;
  if (!ticks.registered) {
    AddPowerOffRoutine([] { Ticks().Stop(); });
    pthread_atfork(StopForFork, RestartAfterFork, RestartAfterFork);
    ticks.registered = true;
  }
  ticks.Launch();
}

void StopTimerTick() {
  TickThread& ticks = Ticks();
  ticks.wanted = false;
  ticks.Stop();
}

void BootTimerTick() {
  if (Ticks().wanted) StartTimerTick();
}

uint64_t TimerTicksRaised() { return ticksRaised; }
