#pragma once
// A freshly booted machine with DOS, a driver that has never run, and a caller on COM1 held
// by the test through a buffer wire. The timer ticks only when the test says so (Tick).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/dos/dos.h"
#include "platform/pc/bios_timer.h"
#include "platform/pc/board.h"
#include "platform/pc/cpu.h"
#include "platform/pc/io_bus.h"
#include "platform/pc/pic8259.h"
#include "platform/pc/timer_tick.h"
#include "platform/pc/uart8250.h"
#include "remote/serial/driver_state.h"
#include "remote/serial/serial_driver.h"
#include "tests/support/buffer_wire.h"

namespace quillon {

constexpr uint16_t com1 = 0x3F8;
constexpr uint16_t com2 = 0x2F8;
constexpr uint16_t com3 = 0x3E8;
constexpr uint8_t com1Vector = 0x0C;  // IRQ 4
constexpr uint8_t userTimerVector = userTickInterrupt;
constexpr uint16_t masterMask = masterPicBase + picData;
constexpr uint16_t slaveMask = slavePicBase + picData;
constexpr int16_t baud115200 = -1152;

// The registers a BBS leaves programmed and the driver must put back.
struct UartState {
  uint16_t divisor;
  uint8_t ier, lcr, mcr;
  bool operator==(const UartState&) const = default;
};

inline void PrintTo(const UartState& state, std::ostream* out) {
  *out << "divisor " << state.divisor << " IER " << int(state.ier) << " LCR " << int(state.lcr)
       << " MCR " << int(state.mcr);
}

inline UartState ReadUart(uint16_t base) {
  uint8_t lcr = In(base + uartLcr);
  Out(base + uartLcr, lcr | lcrDlab);
  auto divisor = uint16_t(In(base + uartDll) | In(base + uartDlm) << 8);
  Out(base + uartLcr, lcr & ~lcrDlab);
  UartState state{divisor, In(base + uartIer), lcr, In(base + uartMcr)};
  Out(base + uartLcr, lcr);
  return state;
}

inline void ProgramUart(uint16_t base, const UartState& state) {
  Out(base + uartLcr, lcrDlab);
  Out(base + uartDll, uint8_t(state.divisor));
  Out(base + uartDlm, uint8_t(state.divisor >> 8));
  Out(base + uartLcr, state.lcr & ~lcrDlab);
  Out(base + uartIer, state.ier);
  Out(base + uartLcr, state.lcr);
  Out(base + uartMcr, state.mcr);
}

// One timer tick, taken at once.
inline void Tick() {
  {
    MachineGuard guard;
    PulseIrq(0);
  }
  SafePoint();
}

// Gives the far side time until `done` holds; false if it never did in ten seconds.
template <typename Condition>
bool WaitFor(Condition done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < giveUp) {
    if (done()) return true;
    GiveUpTimeSlice();
  }
  return done();
}

// Long byte strings compared without printing them whole.
inline void ExpectSame(const std::string& got, const std::string& expected) {
  EXPECT_EQ(got.size(), expected.size());
  auto [at, _] = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
  EXPECT_EQ(at - got.begin(), std::ptrdiff_t(std::min(got.size(), expected.size())))
      << "first difference";
}

class SerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StopTimerTick();
    ResetMachine();
    InstallDos("", {});
    ResetSerialDriver();
    AttachWire(1, line);
    line.SetLines(modemAllUp);
  }
  void TearDown() override { DetachWire(line); }

  static void Open(int16_t port = 1, int16_t baudCode = baud115200) {
    int16_t result = 1;
    OpenPort(port, baudCode, parityNone, 1, 8, result);
    ASSERT_EQ(result, PortOk);
  }

  static void Close(int16_t port = 1) {
    int16_t result = 1;
    ClosePort(port, result);
    ASSERT_EQ(result, PortOk);
  }

  static int16_t Write(const std::string& text, int16_t port = 1) {
    int16_t result = 1;
    WritePort(port, text, result);
    return result;
  }

  static std::string Read(int16_t maximum, int16_t port = 1) {
    int16_t result = 1;
    std::string text = ReadPort(port, maximum, result);
    EXPECT_EQ(result, PortOk);
    return text;
  }

  static uint16_t ReceiveCount(int16_t port = 1) {
    uint16_t count = 0;
    int16_t result = 1;
    GetReceiveCount(port, count, result);
    EXPECT_EQ(result, PortOk);
    return count;
  }

  static uint16_t Queued(int16_t port = 1) {
    uint16_t sent = 0, queued = 0;
    int16_t result = 1;
    // Reading the counts clears the sent count; tests that look at it call the driver.
    GetTransmitCounts(port, sent, queued, result);
    EXPECT_EQ(result, PortOk);
    return queued;
  }

  // What the caller has received, once `count` bytes are there.
  std::string Received(size_t count) {
    std::string got;
    WaitFor([&] {
      got += line.TakeSent();
      return got.size() >= count;
    });
    return got;
  }

  BufferWire line;
};

}  // namespace quillon
