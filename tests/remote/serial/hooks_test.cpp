// The driver's hooks: the timer tick that keeps a port moving, and the DOS requests that end
// a child program or this one.
#include <cstdio>

#include "serial_fixture.h"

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

// A paced line, whose transmitter raises its interrupt one character time after each byte.
class SilentIrqTest : public HooksTest {
 protected:
  void SetUp() override {
    HooksTest::SetUp();
    SetUartPace(true);
  }
  void TearDown() override {
    SetUartPace(false);
    HooksTest::TearDown();
  }
  static bool Silent() {
    bool silent = false;
    int16_t result = 1;
    GetIrqSilent(1, silent, result);
    EXPECT_EQ(result, PortOk);
    return silent;
  }
};

TEST_F(SilentIrqTest, AnIrqThatNeverComesWhileBytesWaitIsNoticedInTwoSeconds) {
  const struct {
    const char* name;
    int16_t irq;
    uint8_t lines;     // from the modem
    bool wireHeld;     // the far side takes nothing
    bool silent;
  } cases[] = {
      {"the UART's own IRQ", 4, modemAllUp, false, false},
      {"another IRQ", 7, modemAllUp, false, true},
      {"another IRQ, CTS held low", 7, modemAllUp & ~msrCts, false, false},
      {"another IRQ, a line that takes nothing", 7, modemAllUp, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSerialDriver();
    int16_t result = 1;
    SetPortAddress(1, com1, c.irq, result);
    Open(1, 300);
    SetCtsFlow(1, true, result);
    line.SetLines(c.lines);
    line.HoldTransmit(c.wireHeld);
    ASSERT_EQ(Write(std::string(200, 'x')), PortOk);
    // Two seconds of ticks, each once the UART has taken what the last one gave it (at
    // 300 bit/s the 200 bytes outlast them).
    for (int tick = 0; tick < 36; ++tick) {
      Tick();
      const uint16_t queued = Queued();
      if (!c.wireHeld) {
        ASSERT_TRUE(WaitFor([queued] {
          return Queued() < queued || (In(com1 + uartLsr) & lsrThrEmpty);
        }));
      }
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
  EXPECT_EXIT(TerminateWith(dosTerminateInterrupt, 0), ::testing::ExitedWithCode(0),
              "driver gone");
}

}  // namespace
