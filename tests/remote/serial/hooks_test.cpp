// The driver's hooks: the timer tick that keeps a port moving, and the DOS requests that end
// a child program or this one.
#include <cstdio>

#include "serial_fixture.h"

namespace quillon {

namespace {

using HooksTest = SerialTest;

int ticksPassedOn = 0;
void CountTick(Registers&) { ++ticksPassedOn; }
void OtherTimerHandler(Registers&) {}

TEST_F(HooksTest, EveryTickReachesThePreviousTimerHandler) {
  SetVector(userTimerVector, CountTick);
  ticksPassedOn = 0;
  Open();
  for (int tick = 0; tick < 5; ++tick) Tick();
  EXPECT_EQ(ticksPassedOn, 5);
}

TEST_F(HooksTest, PortIsServicedWithinTwoTicksWhenItsInterruptIsLost) {
  Open();
  Out(masterMask, In(masterMask) | 1 << 4);
  line.Send("a");
  Tick();
  Tick();
  EXPECT_EQ(ReceiveCount(), 1);
}

// The same watch with the tick counted from the clock while the program sleeps in time
// slices: the port is serviced at the second tick the handler before the driver's sees, as
// with ticks delivered one by one, however many ticks the sleep took together.
int ticksBeforeService = -1;
void CountTickUntilServiced(Registers&) {
  uint16_t received = 0;
  int16_t result = 1;
  GetReceiveCount(1, received, result);
  if (ticksBeforeService < 0 && received == 1) ticksBeforeService = ticksPassedOn;
  ++ticksPassedOn;
}

TEST_F(HooksTest, ClockTicksServiceAPortWhoseInterruptIsLostAsDeliveredOnesDo) {
  SetVector(userTimerVector, CountTickUntilServiced);
  Open();
  Out(masterMask, In(masterMask) | 1 << 4);
  line.Send("a");
  ticksPassedOn = 0;
  ticksBeforeService = -1;
  StartTimerTick();
  ASSERT_TRUE(WaitFor([] {
    InterruptsOff off;
    return ticksBeforeService >= 0;
  }));
  StopTimerTick();
  EXPECT_EQ(ticksBeforeService, 2);
}

// An open port with nothing to do lets a waiting machine sleep through several ticks; the
// driver's hook still sees each one the clock counts.
TEST_F(HooksTest, AnIdlePortLetsAWaitSleepThroughTicksAndSeesEachOne) {
  constexpr int ticks = 8;
  SetVector(userTimerVector, CountTick);
  Open();
  ticksPassedOn = 0;
  StartTimerTick();
  const uint64_t before = TimerTicksRaised();
  int slices = 0;
  for (; ticksPassedOn < ticks; ++slices) GiveUpTimeSlice();
  StopTimerTick();
  EXPECT_LT(slices, ticks / 2) << "woken by each tick";
  EXPECT_EQ(ticksPassedOn, int(TimerTicksRaised() - before));
}

class SilentIrqTest : public HooksTest {
 protected:
  // A freshly booted machine for each case: an interrupt nobody took stays in service.
  void Reboot() {
    TearDown();
    SetUp();
  }
  static bool Silent() {
    bool silent = false;
    int16_t result = 1;
    GetIrqSilent(1, silent, result);
    EXPECT_EQ(result, PortOk);
    return silent;
  }
};

// The line is slow: it takes `burst` bytes every `every` ticks (none: it takes nothing), so
// the 200 bytes outlast the ticks. A port on another IRQ is known at the first tick that finds
// its UART ready while bytes wait; one whose interrupt came once is only ever made up for.
TEST_F(SilentIrqTest, APortWhoseIrqNeverCameIsKnownAtTheFirstTickThatBytesWaitForItsUart) {
  const struct {
    const char* name;
    int16_t irq;
    uint8_t lines;  // from the modem
    size_t burst;
    int every;
    int ticks;
    bool maskLater;  // its interrupts are lost once the port is open
    bool silent;
  } cases[] = {
      {"the UART's own IRQ", 4, modemAllUp, 1, 1, 36, false, false},
      {"another IRQ", 7, modemAllUp, 1, 1, 1, false, true},
      {"another IRQ, CTS held low", 7, modemAllUp & ~msrCts, 1, 1, 36, false, false},
      {"another IRQ, a line that takes nothing", 7, modemAllUp, 0, 1, 36, false, false},
      // A line with a buffer of its own: the UART is busy between bursts.
      {"the UART's own IRQ, a line that takes bursts", 4, modemAllUp, 8, 4, 90, false, false},
      {"another IRQ, a line that takes bursts", 7, modemAllUp, 8, 4, 5, false, true},
      // The tick's service moves every byte, as slowly as the line takes them.
      {"the UART's own IRQ, its interrupts lost later", 4, modemAllUp, 1, 3, 180, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reboot();
    int16_t result = 1;
    SetPortAddress(1, com1, c.irq, result);
    Open(1, 300);
    SetCtsFlow(1, true, result);
    if (c.maskLater) Out(masterMask, uint8_t(In(masterMask) | 1 << c.irq));
    line.SetLines(c.lines);
    line.HoldTransmit(true);
    ASSERT_EQ(Write(std::string(200, 'x')), PortOk);
    for (int tick = 0; tick < c.ticks; ++tick) {
      if (tick % c.every == 0) line.PassBytes(c.burst);
      Tick();
    }
    ASSERT_GT(Queued(), 0) << "bytes still wait";
    if (c.maskLater) {
      EXPECT_LT(Queued(), 200 - c.ticks / c.every / 2) << "the ticks sent them";
    }
    EXPECT_EQ(Silent(), c.silent);
    if (c.silent) {
      Open(1, 300);
      EXPECT_FALSE(Silent()) << "a new open starts watching again";
    }
    line.HoldTransmit(false);
    line.SetLines(modemAllUp);
    Close(1);
    line.TakeSent();
  }
}

TEST_F(HooksTest, ProgramCannotTakeTheTimerTickWhileTheDriverIsInstalled) {
  Open();
  InterruptHandler hook = GetVector(userTimerVector);
  Registers regs;
  regs.ax = Word(dosSetVector, userTimerVector);
  regs.vector = OtherTimerHandler;
  regs.carry = true;
  Interrupt(dosFunctionInterrupt, regs);
  EXPECT_FALSE(regs.carry);
  EXPECT_EQ(GetVector(userTimerVector), hook);
  Close();
  DosSetVector(userTimerVector, OtherTimerHandler);
  EXPECT_EQ(GetVector(userTimerVector), hook) << "closing the port does not uninstall";

  Uninstall();
  DosSetVector(userTimerVector, OtherTimerHandler);
  EXPECT_EQ(GetVector(userTimerVector), OtherTimerHandler);
}

TEST_F(HooksTest, ChildProgramsEndDoesNotUninstall) {
  Open();
  InterruptHandler hooks[] = {GetVector(com1Vector), GetVector(userTimerVector),
                              GetVector(dosTerminateInterrupt), GetVector(dosFunctionInterrupt)};
  ASSERT_EQ(DosExec("", "exit 0"), dosOk);
  EXPECT_EQ(GetVector(com1Vector), hooks[0]);
  EXPECT_EQ(GetVector(userTimerVector), hooks[1]);
  EXPECT_EQ(GetVector(dosTerminateInterrupt), hooks[2]);
  EXPECT_EQ(GetVector(dosFunctionInterrupt), hooks[3]);
  ASSERT_EQ(Write("back"), PortOk);
  EXPECT_EQ(Received(4), "back");

  // The child has ended, so the program is again the one that may not take the tick.
  DosSetVector(userTimerVector, OtherTimerHandler);
  EXPECT_EQ(GetVector(userTimerVector), hooks[1]);
}

TEST_F(HooksTest, ChildThatCannotStartLeavesNothingCounted) {
  Open();
  InterruptHandler hook = GetVector(userTimerVector);
  EXPECT_NE(DosExec("C:\\NO\\SUCH.EXE", ""), dosOk);
  DosSetVector(userTimerVector, OtherTimerHandler);
  EXPECT_EQ(GetVector(userTimerVector), hook);
}

// Sits under the driver's hooks and reports, when a terminate request reaches DOS, whether
// the driver has already put the machine back.
constexpr UartState bbsState{48, 0x00, 0x03, mcrDtr};
InterruptHandler dosFunctions, dosTerminate, timerBefore, irqBefore;

void ReportTerminate() {
  bool gone = GetVector(userTimerVector) == timerBefore && GetVector(com1Vector) == irqBefore &&
              ReadUart(com1) == bbsState;
  std::fputs(gone ? "driver gone\n" : "driver still installed\n", stderr);
}

void FunctionWitness(Registers& regs) {
  if (High(regs.ax) == dosExit || High(regs.ax) == dosTerminateProgram) ReportTerminate();
  CallHandler(dosFunctions, regs);
}

void TerminateWitness(Registers& regs) {
  ReportTerminate();
  CallHandler(dosTerminate, regs);
}

class ProgramEndTest : public SerialTest {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SerialTest::SetUp();
    dosFunctions = GetVector(dosFunctionInterrupt);
    dosTerminate = GetVector(dosTerminateInterrupt);
    SetVector(dosFunctionInterrupt, FunctionWitness);
    SetVector(dosTerminateInterrupt, TerminateWitness);
    timerBefore = GetVector(userTimerVector);
    irqBefore = GetVector(com1Vector);
    ProgramUart(com1, bbsState);
  }
};

void TerminateWith(uint8_t interrupt, uint16_t ax) {
  int16_t result = 1;
  OpenPort(1, baud115200, parityNone, 1, 8, result);
  Registers regs;
  regs.ax = ax;
  Interrupt(interrupt, regs);
  std::fputs("still running\n", stderr);
  std::exit(1);
}

TEST_F(ProgramEndTest, EveryTerminateRequestUninstallsBeforeDosEndsTheProgram) {
  EXPECT_EXIT(
      {
        Open();
        DosTerminate(3);
      },
      ::testing::ExitedWithCode(3), "driver gone");
  EXPECT_EXIT(TerminateWith(dosFunctionInterrupt, Word(dosTerminateProgram, 0)),
              ::testing::ExitedWithCode(0), "driver gone");
  EXPECT_EXIT(TerminateWith(dosTerminateInterrupt, 0), ::testing::ExitedWithCode(0), "driver gone");
}

}  // namespace

}  // namespace quillon
