#include "platform/pc/cpu.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/pc/far_side.h"
#include "platform/pc/machine_clock.h"
#include "platform/pc/pic8259.h"
#include "platform/pc/timer_tick.h"
#include "platform/pc/uart8250.h"

namespace quillon {

namespace {

// Knows the thread that holds it, for the checks of MachineLockHeld. Not recursive: the
// analysis would not follow a lock taken twice, and nothing takes it twice.
class OwnedLock {
 public:
  void lock() {
    assert(!HeldHere() && "the machine lock taken again by its holder");
    mutex.lock();
    owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
  }
  void unlock() {
    owner.store(std::thread::id{}, std::memory_order_relaxed);
    mutex.unlock();
  }
  // Only the holder can find its own id here, so the answer needs no further order.
  bool HeldHere() const {
    return owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
  }

 private:
  std::mutex mutex;
  std::atomic<std::thread::id> owner{};
};

// Made on first use: a far-side thread or a static constructor may lock before this file's
// globals are.
OwnedLock& Lock() {
  static OwnedLock lock;
  return lock;
}

// Read and written by the program's thread alone (interrupts are taken on it too), so an INT
// needs no lock; atomic all the same, as the rest of the CPU state is.
std::atomic<InterruptHandler> vectors[256];

std::condition_variable_any wakeSignal;
bool wakePending QUILLON_GUARDED_BY(machineLock) = false;
// The program's thread, once it has waited: an interrupt it raises itself (a timer tick, a THR
// write's) is taken at its own next safe point and must not cut its next wait short.
std::thread::id waiter QUILLON_GUARDED_BY(machineLock);

// Written only by the program's thread; atomic so that the fast checks need no lock.
std::atomic<bool> interruptFlag{true};

// How long a wait may sleep: through at most four timer ticks (a little under five wake-ups a
// second), and a quarter of a second while the tick is off. The ticks are counted when it
// wakes, each one raised in turn, so the BIOS and every hook on the tick see as many as the
// clock says, and the program's own deadlines are found when it looks again.
constexpr int ticksSleptThroughLimit = 4;
constexpr auto sliceLimit = std::chrono::milliseconds(250);
// At most this many ticks slept through are taken one by one (a minute's; a machine that was
// stopped longer takes the rest as one, as missed ticks merge on the chip).
constexpr int ticksTakenEachLimit = 1092;

// Set by a wait that ended (program thread only): the ticks due at the next safe point fell
// while the program slept, and it would have woken for each of them.
bool sleptThroughTicks = false;

bool Flag() { return interruptFlag.load(std::memory_order_relaxed); }

// What the CPU does between two instructions: take each pending request, calling its handler
// with the flag clear and without the lock, so far-side threads go on while it runs.
void TakeInterrupts() QUILLON_REQUIRES(machineLock) {
  while (Flag() && InterruptRequested()) {
    InterruptHandler handler = vectors[AcknowledgeInterrupt()].load(std::memory_order_relaxed);
    interruptFlag.store(false, std::memory_order_relaxed);
    machineLock.unlock();
    // The handler's own services take the lock; still held here, the first would deadlock.
    AssertMachineLockNotHeld();
    Registers regs;
    CallHandler(handler, regs);
    machineLock.lock();
    interruptFlag.store(true, std::memory_order_relaxed);  // IRET
  }
}

bool raisingTicks = false;  // program thread only

void TakeTicksAndInterrupts() QUILLON_REQUIRES(machineLock) {
  // The safe points of a tick's own handlers take other requests, not the next tick.
  if (raisingTicks) return TakeInterrupts();
  raisingTicks = true;
  const bool each = sleptThroughTicks;
  for (int ticks = 0; RaiseDueTimerTick(each && ticks < ticksTakenEachLimit); ++ticks)
    TakeInterrupts();
  sleptThroughTicks = false;
  raisingTicks = false;
  TakeInterrupts();
}

void TakeInterruptsAndClock() QUILLON_REQUIRES(machineLock) {
  TakeTicksAndInterrupts();
  if (!UartsNeedClock()) return;
  // With the flag set and every deliverable request taken, the program has had its chance
  // to service the UARTs.
  UartsClock(Flag());
  TakeInterrupts();
}

bool Woken() QUILLON_REQUIRES(machineLock) {
  return wakePending || (Flag() && InterruptRequested());
}

// One wait for an event, at most until `until`.
void WaitForEvent(MachineClock::TimePoint until) QUILLON_EXCLUDES(machineLock) {
  // Held by an outer guard, the lock would stay held through the wait: nothing could wake it.
  AssertMachineLockNotHeld();
  MachineGuard guard;
  waiter = std::this_thread::get_id();
  // While a UART changes with time (bytes wait for its receiver) or waits for its service, a
  // hook on the tick may be what serves it, between passes of the program that read it too:
  // it must see each tick as it falls due.
  const int ticks = UartsNeedClock() || UartsAwaitService() ? 1 : ticksSleptThroughLimit;
  // A frame the console held back is drawn when its time comes, not at the next tick.
  until = std::min({until, TimerTickAfter(ticks), UartsNextDeadline(Flag()), HeldFrameDue()});
  // The wait releases the lock and takes it again before it returns.
  while (!Woken()) {
    if (WaitOnMachineClock(wakeSignal, machineLock, until)) break;
  }
  wakePending = false;
  sleptThroughTicks = true;
}

}  // namespace

InterruptHandler GetVector(uint8_t number) {
  return vectors[number].load(std::memory_order_relaxed);
}

void SetVector(uint8_t number, InterruptHandler handler) {
  vectors[number].store(handler, std::memory_order_relaxed);
}

void ClearVectors() {
  for (auto& vector : vectors) vector.store(nullptr, std::memory_order_relaxed);
}

void Interrupt(uint8_t number, Registers& regs) { CallHandler(GetVector(number), regs); }

void CallHandler(InterruptHandler handler, Registers& regs) {
  if (handler) handler(regs);
}

void DisableInterrupts() { interruptFlag.store(false, std::memory_order_relaxed); }

void EnableInterrupts() {
  interruptFlag.store(true, std::memory_order_relaxed);
  SafePoint();
}

bool InterruptsEnabled() { return Flag(); }

void ResetCpu() {
  ClearVectors();
  MachineGuard guard;
  interruptFlag.store(true, std::memory_order_relaxed);
  wakePending = false;
  waiter = {};
}

MachineLock machineLock;

void MachineLock::lock() { Lock().lock(); }
void MachineLock::unlock() { Lock().unlock(); }

MachineGuard::MachineGuard() { machineLock.lock(); }
MachineGuard::~MachineGuard() { machineLock.unlock(); }

bool MachineLockHeld() { return Lock().HeldHere(); }

void SafePoint() {
  if (!(Flag() && InterruptRequested()) && !UartsNeedClock() && !TimerTickDue()) return;
  MachineGuard guard;
  TakeInterruptsAndClock();
}

void WakeForInterrupt() {
  if (std::this_thread::get_id() == waiter) return;
  wakePending = true;
  wakeSignal.notify_all();
}

void WakeMachine() {
  wakePending = true;
  wakeSignal.notify_all();
}

void GiveUpTimeSlice() {
  AssertMachineLockNotHeld();
  SafePoint();
  RefreshDisplay(false);
  WaitForEvent(MachineNow() + sliceLimit);
  SafePoint();
  DrawHeldFrame();
}

void IdleWait(std::chrono::microseconds duration) {
  AssertMachineLockNotHeld();
  auto until = MachineNow() + duration;
  do {
    SafePoint();
    RefreshDisplay(false);
    WaitForEvent(std::min(until, MachineNow() + sliceLimit));
  } while (MachineNow() < until);
  SafePoint();
  DrawHeldFrame();
}

}  // namespace quillon
