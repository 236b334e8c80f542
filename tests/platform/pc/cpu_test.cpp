// The CPU's interrupt flag and safe points, the timer tick and the BIOS services behind them.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/pc/bios_data.h"
#include "platform/pc/bios_system.h"
#include "platform/pc/bios_timer.h"
#include "platform/pc/far_side.h"
#include "platform/pc/manual_clock.h"
#include "platform/pc/memory.h"
#include "platform/pc/pic8259.h"
#include "platform/pc/pit8253.h"
#include "tests/platform/pc/machine_fixture.h"

namespace quillon {

namespace {

using CpuTest = MachineTest;

// `setsFlag` marks an instruction that itself sets the interrupt flag and so can't be tried with
// the flag clear.
struct SafePointCase {
  const char* name;
  std::function<void()> instruction;
  bool setsFlag;
};

TEST_F(CpuTest, RequestsAreTakenAtSafePointsOnlyWithTheFlagSet) {
  const SafePointCase cases[] = {
      {"IN", [] { In(0x80); }, false},
      {"OUT", [] { Out(0x80, 0); }, false},
      {"STI", [] { EnableInterrupts(); }, true},
      {"give-up", [] { GiveUpTimeSlice(); }, false},
  };
  UnmaskAll();
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    taken.clear();
    DisableInterrupts();
    Line(3, true);
    // STI is left out here because it would take the request at once and spoil the check that
    // follows.
    if (!test.setsFlag) test.instruction();
    EXPECT_TRUE(taken.empty()) << "taken with the flag clear";
    Out(0x80, 0);
    // The request has stayed pending while the flag was clear, and setting the flag delivers it
    // exactly once.
    EnableInterrupts();
    EXPECT_EQ(taken, std::vector<int>{3});
    Line(3, false);

    taken.clear();
    // The flag is set by now, yet raising the line alone runs no handler; the instruction under
    // test has to give the safe point.
    Line(3, true);
    EXPECT_TRUE(taken.empty()) << "taken before an instruction boundary";
    test.instruction();
    EXPECT_EQ(taken, std::vector<int>{3});
    Line(3, false);
  }
}

// Starts as true, so finding it false also proves that the handler ran.
bool flagInHandler = true;

TEST_F(CpuTest, HandlerRunsWithTheFlagClearAndIretSetsItAgain) {
  SetVector(IrqVector(3), [](Registers&) {
    flagInHandler = InterruptsEnabled();
    // Leaves the flag clear up to the handler's end, so the set flag seen after `SafePoint` can
    // only come from the return.
    DisableInterrupts();
    Out(masterPicBase + picCommand, nonSpecificEoi);
  });
  UnmaskAll();
  Line(3, true);
  SafePoint();
  EXPECT_FALSE(flagInHandler);
  EXPECT_TRUE(InterruptsEnabled());
  Line(3, false);
}

// Set by the test before each pass and read by the handler of request 3, which opens itself to
// interrupts only when this is true.
bool enableInHandler = false;
std::vector<std::string> events;

TEST_F(CpuTest, HandlerThatEnablesInterruptsIsInterruptedAtItsNextSafePoint) {
  SetVector(IrqVector(1), [](Registers&) {
    events.push_back("1");
    Out(masterPicBase + picCommand, nonSpecificEoi);
  });
  SetVector(IrqVector(3), [](Registers&) {
    events.push_back("3 begins");
    Out(masterPicBase + picCommand, nonSpecificEoi);
    {
      MachineGuard guard;
      SetIrqLine(1, testSource, true);
    }
    In(0x80);
    if (enableInHandler) EnableInterrupts();
    In(0x80);
    events.push_back("3 ends");
  });
  UnmaskAll();
  for (bool enable : {false, true}) {
    enableInHandler = enable;
    events.clear();
    Line(3, true);
    SafePoint();
    std::vector<std::string> expected = enable
                                            ? std::vector<std::string>{"3 begins", "1", "3 ends"}
                                            : std::vector<std::string>{"3 begins", "3 ends", "1"};
    EXPECT_EQ(events, expected) << "enabling: " << enable;
    Line(3, false);
    Line(1, false);
  }
}

// A request raised by a device on another thread while the program waits ends that wait, with
// no time passing on the machine's clock: nothing else ends it (the tick is off, and the
// slice's limit is never reached on a clock that only the test moves), unless the device, once
// it has waited far longer than a wake-up takes, moves the clock past that limit itself.
TEST_F(CpuTest, FarSideRequestWakesAWaitAndIsTakenOnTheProgramThread) {
  static std::thread::id handlerThread;
  static MachineClock::TimePoint takenAt;
  ManualClock clock;
  SetVector(IrqVector(3), [](Registers&) {
    handlerThread = std::this_thread::get_id();
    takenAt = MachineNow();
    taken.push_back(3);
    Out(masterPicBase + picCommand, nonSpecificEoi);
  });
  UnmaskAll();
  const auto start = clock.Now();
  std::thread device([&clock] {
    EXPECT_TRUE(clock.AwaitWait(true, std::chrono::seconds(30)));
    Line(3, true);
    // Five seconds: far longer than a wake-up takes on however loaded a machine.
    if (!clock.AwaitWait(false, std::chrono::seconds(5))) clock.Advance(std::chrono::seconds(1));
  });
  GiveUpTimeSlice();
  device.join();
  EXPECT_EQ(taken, std::vector<int>{3});
  EXPECT_TRUE(takenAt == start) << "taken "
                                << std::chrono::duration<double>(takenAt - start).count()
                                << " s into the wait: the request did not wake it";
  EXPECT_EQ(handlerThread, std::this_thread::get_id());
  Line(3, false);
}

// A frame the display held back (asked for too soon after the last) is drawn when its time
// comes by the wait that began before it, with nothing else to wake the machine.
TEST_F(CpuTest, AWaitWakesToDrawTheHeldFrame) {
  using Clock = std::chrono::steady_clock;
  static Clock::time_point due;
  static bool held;
  static int drawn;
  due = Clock::now() + std::chrono::milliseconds(5);
  held = true;
  drawn = 0;
  farSide.heldFrameDue = [] { return held ? due : Clock::time_point::max(); };
  farSide.refreshDisplay = [](bool now) {
    if (!now && Clock::now() < due) return;
    held = false;
    ++drawn;
  };
  GiveUpTimeSlice();
  farSide.heldFrameDue = nullptr;
  farSide.refreshDisplay = nullptr;
  EXPECT_EQ(drawn, 1);
}

// Joins the two words of the BIOS tick count, low word first in memory. Tests compare differences
// of it, or its value after a wrap.
uint32_t BiosTicks() {
  return PeekWord(biosDataSegment, biosTickCount) |
         uint32_t{PeekWord(biosDataSegment, biosTickCount + 2)} << 16;
}

std::atomic<int> userTicks{0};

#ifndef NDEBUG
// What the analysis refuses to compile, for the run-time checks to catch: the lock taken again
// by its holder, a call that needs it made without it, a wait made with it held.
void LockAgain() QUILLON_NO_THREAD_SAFETY_ANALYSIS {
  MachineGuard outer;
  MachineGuard inner;
}
void RaiseIrqUnlocked() QUILLON_NO_THREAD_SAFETY_ANALYSIS { SetIrqLine(3, 1, true); }
void WaitLocked() QUILLON_NO_THREAD_SAFETY_ANALYSIS {
  MachineGuard guard;
  GiveUpTimeSlice();
}
#endif

TEST_F(CpuTest, TheMachineLockKnowsItsHolder) {
  EXPECT_FALSE(MachineLockHeld());
  {
    MachineGuard guard;
    EXPECT_TRUE(MachineLockHeld());
    bool heldElsewhere = true;
    std::thread([&] { heldElsewhere = MachineLockHeld(); }).join();
    EXPECT_FALSE(heldElsewhere);
  }
  EXPECT_FALSE(MachineLockHeld());
#ifndef NDEBUG
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(LockAgain(), "taken again by its holder");
  EXPECT_DEATH(RaiseIrqUnlocked(), "MachineLockHeld");
  EXPECT_DEATH(WaitLocked(), "!MachineLockHeld");
#endif
}

// Channel 0 of the timer counting 10 ms, so tests of the tick need not wait for 55 ms ones.
void TickEvery10Ms() {
  // The timer's clock runs at about 1,193,182 Hz, so 11932 counts last a hair over 10 ms. It is
  // sent as 9Ch, then 2Eh.
  constexpr uint16_t count = 11932;
  Out(pitBase + pitCommand, pitAccessLowHigh | pitModeSquareWave << pitModeShift);
  Out(pitBase + pitChannel0, uint8_t(count));
  Out(pitBase + pitChannel0, uint8_t(count >> 8));
}

TEST_F(CpuTest, TimerTickCountsBiosTicksAndCallsTheUserHook) {
  SetVector(userTickInterrupt, [](Registers&) { ++userTicks; });
  userTicks = 0;
  uint32_t before = BiosTicks();
  StartTimerTick();
  for (int slice = 0; slice < 400 && userTicks < 3; ++slice) GiveUpTimeSlice();
  // The tick is stopped before the two counters are compared, so that they are read at rest.
  StopTimerTick();
  EXPECT_GE(userTicks, 3) << "later ticks come only after the BIOS acknowledged the earlier";
  EXPECT_EQ(BiosTicks() - before, uint32_t(userTicks));
}

// Ticks are counted from the clock when the program reaches a safe point: a program waiting
// in time slices takes each one as it falls due, never early, and the hook sees every one the
// BIOS counts.
TEST_F(CpuTest, WaitingProgramTakesEachTickAsItFallsDue) {
  TickEvery10Ms();
  SetVector(userTickInterrupt, [](Registers&) { ++userTicks; });
  userTicks = 0;
  const uint32_t before = BiosTicks();
  // Read before the timer starts, so `elapsed` covers at least the time the ticks had: ten of them
  // need 100 ms or more.
  const auto start = std::chrono::steady_clock::now();
  StartTimerTick();
  for (int slice = 0; slice < 400 && userTicks < 10; ++slice) GiveUpTimeSlice();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  StopTimerTick();
  EXPECT_GE(userTicks, 10);
  EXPECT_EQ(BiosTicks() - before, uint32_t(userTicks));
  EXPECT_GE(elapsed, std::chrono::milliseconds(10) * userTicks.load()) << "a tick came early";
}

// A wait sleeps through ticks, hooked or not, and takes each of them when it wakes: the BIOS
// count and the hook see what the clock says, not one merged tick per wake.
TEST_F(CpuTest, WaitSleepsThroughTicksAndCountsEachOne) {
  for (const bool hooked : {false, true}) {
    SCOPED_TRACE(hooked ? "a hook on 1Ch" : "no hook");
    // The pass without a hook comes first, because the vector stays set once it is installed.
    if (hooked) SetVector(userTickInterrupt, [](Registers&) { ++userTicks; });
    userTicks = 0;
    TickEvery10Ms();
    const uint32_t before = BiosTicks();
    const auto start = std::chrono::steady_clock::now();
    StartTimerTick();
    // `slept` covers the single slice and `elapsed` the whole time the timer ran; they give the
    // lower and upper bounds for the ticks. If `slept` is 54 ms and `elapsed` 55 ms, 4 or 5 ticks
    // pass.
    const auto slice = std::chrono::steady_clock::now();
    GiveUpTimeSlice();
    const auto slept = std::chrono::steady_clock::now() - slice;
    StopTimerTick();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const auto ticks = int(BiosTicks() - before);
    EXPECT_GE(slept, std::chrono::milliseconds(30)) << "woken by a tick";
    EXPECT_LE(ticks, int(elapsed / std::chrono::milliseconds(10)));
    EXPECT_GE(ticks, int(slept / std::chrono::milliseconds(10)) - 1);
    if (hooked) {
      EXPECT_EQ(userTicks, ticks);
    }
  }
}

TEST_F(CpuTest, TicksMissedWithInterruptsOffMergeIntoOne) {
  ManualClock clock;
  DisableInterrupts();
  StartTimerTick();
  const uint64_t raisedBefore = TimerTicksRaised();
  // Five ticks raised at the safe points of a program running with the flag clear, one tick's
  // time (54.9 ms at the BIOS's count) apart.
  for (int tick = 0; tick < 5; ++tick) {
    clock.Advance(std::chrono::milliseconds(55));
    SafePoint();
  }
  StopTimerTick();
  ASSERT_EQ(TimerTicksRaised(), raisedBefore + 5);
  EXPECT_TRUE(ReadIrr(masterPicBase) & 1);
  uint32_t before = BiosTicks();
  EnableInterrupts();
  EXPECT_EQ(BiosTicks() - before, 1u);
}

TEST_F(CpuTest, TickCountWrapsAtMidnight) {
  // Starts at the last tick of the day and calls the handler directly, with no timer running. One
  // more tick must give 0 and the midnight flag, so the count never shows `ticksPerDay` itself.
  PokeWord(biosDataSegment, biosTickCount, uint16_t(ticksPerDay - 1));
  PokeWord(biosDataSegment, biosTickCount + 2, uint16_t((ticksPerDay - 1) >> 16));
  Registers regs;
  Interrupt(timerInterrupt, regs);
  EXPECT_EQ(BiosTicks(), 0u);
  EXPECT_EQ(PeekByte(biosDataSegment, biosMidnightFlag), 1);
}

TEST_F(CpuTest, SystemConfigurationDescribesAPlainAt) {
  Registers regs;
  regs.ax = Word(systemConfiguration, 0);
  // Set beforehand, so a clear carry afterwards proves that the service cleared it.
  regs.carry = true;
  Interrupt(biosSystemInterrupt, regs);
  ASSERT_FALSE(regs.carry);
  // Has to stop the test on failure, as the table is read through this pointer below.
  ASSERT_NE(regs.esBx, nullptr);
  EXPECT_EQ(High(regs.ax), 0);
  EXPECT_EQ(regs.bx, configurationTableOffset);
  EXPECT_EQ(regs.esBx, reinterpret_cast<const char*>(RealPointer(romSegment, regs.bx)));
  const auto* table = reinterpret_cast<const uint8_t*>(regs.esBx);
  // The length is stored low byte first.
  EXPECT_EQ(table[configLength] | table[configLength + 1] << 8, 8);
  EXPECT_EQ(table[configModel], 0xFC);
  EXPECT_EQ(table[configSubmodel], 0x01);

  // Carry is clear from the call before, so this service, which the BIOS lacks, must set it and
  // put the error code in AH.
  regs.ax = Word(0x4F, 0);
  Interrupt(biosSystemInterrupt, regs);
  EXPECT_TRUE(regs.carry);
  EXPECT_EQ(High(regs.ax), functionNotSupported);
}

}  // namespace

}  // namespace quillon
