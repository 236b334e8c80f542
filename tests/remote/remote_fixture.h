#pragma once
// The output tests' machine with a serial driver that has never run and a caller on COM1 at
// 2400 bit/s, 8 data bits, on line through a buffer wire the test holds. The port is opened by
// the test (OpenRemotePort), so that each case can set the session up first.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "door/door_config.h"
#include "dropfiles/caller_session.h"
#include "platform/dos/dos.h"
#include "platform/pc/bios_timer.h"
#include "platform/pc/cpu.h"
#include "platform/pc/io_bus.h"
#include "platform/pc/uart8250.h"
#include "remote/remote_channel.h"
#include "remote/serial/driver_state.h"
#include "tests/output/output_fixture.h"
#include "tests/support/buffer_wire.h"

namespace quillon {

constexpr uint16_t com1 = 0x3F8;
constexpr uint8_t lineUpWithoutCts = msrDcd | msrDsr;

// The caller's side; a global so that end routines of a program ended by a test can read it.
inline BufferWire callerLine;
// Everything the caller got, gathered by CallerGot.
inline std::string callerGot;

inline const std::string& CallerGot() {
  callerGot += callerLine.TakeSent();
  return callerGot;
}

// Gives the far side time until `count` bytes have reached the caller (about ten seconds at
// most).
inline const std::string& CallerGets(size_t count) {
  for (int slice = 0; slice < 200 && CallerGot().size() < count; ++slice) GiveUpTimeSlice();
  return CallerGot();
}

inline uint16_t QueuedForCaller() {
  uint16_t sent = 0, queued = 0;
  int16_t result = 0;
  GetTransmitCounts(1, sent, queued, result);
  return queued;
}

// The UART's divisor latch, read as a program would.
inline uint16_t UartDivisor(uint16_t base) {
  const uint8_t lcr = In(base + uartLcr);
  Out(base + uartLcr, lcr | lcrDlab);
  const auto divisor = uint16_t(In(base + uartDll) | In(base + uartDlm) << 8);
  Out(base + uartLcr, lcr);
  return divisor;
}

// What the timer tick does besides the driver's work: the caller's modem changes its lines
// after so many ticks, and the DOS clock may run fast. The hook is in place before the port
// opens, so the driver's own tick hook chains to it.
struct TickScript {
  int ticksUntilLines = 0;  // 0: no change pending
  uint8_t lines = 0;
  double clockStep = 0;  // seconds the DOS clock moves on at each tick
  double clockOffsetSeconds = 0;
};
inline TickScript tickScript;

inline void ScriptedTick(Registers&) {
  if (tickScript.ticksUntilLines > 0 && --tickScript.ticksUntilLines == 0)
    callerLine.SetLines(tickScript.lines);
  if (tickScript.clockStep != 0) {
    tickScript.clockOffsetSeconds += tickScript.clockStep;
    SetClockOffset(tickScript.clockOffsetSeconds);
  }
}

inline void LinesAfterTicks(uint8_t lines, int ticks) {
  tickScript.lines = lines;
  tickScript.ticksUntilLines = ticks;
}

// From 10:00, the DOS clock runs `step` seconds a tick.
inline void RunClockFast(double step) {
  SetClockOffset(0);
  tickScript.clockOffsetSeconds = 10 * 3600 - TimeOfDaySeconds();
  SetClockOffset(tickScript.clockOffsetSeconds);
  tickScript.clockStep = step;
}

// An end routine: what the sysop's caller window and the caller saw, for tests that end the
// program (EXPECT_EXIT matches it on stderr).
inline void ReportEnd() {
  std::string screen = OutputTest::CallerScreen();
  std::fprintf(stderr, "screen:\n%s", screen.c_str());
  for (int row = 1; row <= 23; ++row) {
    if (OutputTest::RowText(row).find_first_not_of(' ') == std::string::npos) continue;
    std::fprintf(stderr, "text attribute %02X\n", unsigned(OutputTest::Cell(row, 1).attribute));
    break;
  }
  std::fprintf(stderr, "caller got %zu\n", CallerGot().size());
  // The driver's own clean-up closes the port as the program ends; only ExitDoor's release
  // switches CTS flow off first.
  std::fprintf(stderr, "baud %d, cts flow %d\n", int(callerSession.baudRate),
               int(serialDriver.ports[0].ctsFlow));
}

class RemoteTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    ResetSerialDriver();
    callerGot.clear();
    tickScript = TickScript{};
    SetVector(userTickInterrupt, ScriptedTick);
    AttachWire(1, callerLine);
    callerLine.SetLines(modemAllUp);
    callerLine.TakeSent();
    callerSession.baudRate = 2400;
    callerSession.comPort = 1;
    callerSession.comPortName = "COM1:";
    callerSession.dataBits = 8;
  }
  void TearDown() override {
    DetachWire(callerLine);
    OutputTest::TearDown();
  }
};

}  // namespace quillon
