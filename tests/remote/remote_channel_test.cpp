/*
 * Checks the caller's serial link from opening the port, through reading keys and sending texts,
 * to the ways it ends. The tests fill in the session's rate, framing and port number, open the
 * port, then look at the UART's registers, the driver's port block or the bytes that reach the
 * caller. Several hold CTS low so that output stays queued, and change the modem lines later.
 * Cases that end the program run in a child process, whose end routines print the final state for
 * a pattern to match.
 */
#include <string>

#include "door/exit_door.h"
#include "output/caller_port.h"
#include "tests/remote/remote_fixture.h"

namespace quillon {

namespace {

using testing::ExitedWithCode;

constexpr uint8_t eightNoneOne = 0x03;
// In the line control register 0x02 selects seven data bits, and the two flags add even parity.
constexpr uint8_t sevenEvenOne = 0x02 | lcrParityEnable | lcrEvenParity;

// A rate of 1 marks a local session: sending and draining do nothing, the key passed in stays as
// it was, and the carrier counts as present, so a local door never looks hung up.
TEST_F(RemoteTest, ALocalSessionTouchesNoPort) {
  callerSession.baudRate = 1;
  SendToCaller("hello");
  std::string key = "k";
  ReadCallerKey(key);
  DrainCallerOutput();
  EXPECT_EQ(key, "k");
  EXPECT_EQ(CarrierPresent(), 1);
  EXPECT_EQ(RemoteKeysWaiting(), 0);
  EXPECT_EQ(serialDriver.activeSlotCount, 0) << "the driver never looked at a port";
  EXPECT_EQ(In(com1 + uartMcr), 0);
}

TEST_F(RemoteTest, ThePortOpensAtTheSessionsRateAndFraming) {
  struct Case {
    int32_t rate, lockedBaud;
    float dataBits;
    uint16_t divisor;
    uint8_t lcr;
  };
  // The divisor is 115200 / rate: 48 for 2400, 6 for 19200. With the rate locked at 38400 it is 3,
  // although the session asked for 2400. Seven data bits bring even parity with them.
  const Case cases[] = {
      {2400, 0, 8, 48, eightNoneOne},
      {2400, 38400, 8, 3, eightNoneOne},  // the locked rate wins and stays in the session
      {57600, 0, 8, 2, eightNoneOne},
      {115200, 0, 8, 1, eightNoneOne},
      {19200, 0, 7, 6, sevenEvenOne},
  };
  for (const Case& c : cases) {
    Restart();
    SCOPED_TRACE(c.rate);
    callerSession.baudRate = c.rate;
    callerSession.dataBits = c.dataBits;
    doorConfig.lockedBaud = c.lockedBaud;
    OpenRemotePort("", "");
    EXPECT_EQ(In(com1 + uartLcr), c.lcr);
    EXPECT_EQ(UartDivisor(com1), c.divisor);
    EXPECT_EQ(callerSession.baudRate, c.lockedBaud != 0 ? c.lockedBaud : c.rate);
    EXPECT_TRUE(serialDriver.ports[serialDriver.portSlot[0]].ctsFlow);
    EXPECT_EQ(CarrierPresent(), 1);
  }
}

// COM2 stays at 2F8h and IRQ 3 unless both words give a value. "IRQ=X" reads as 0, which counts as
// no IRQ, so its address is ignored too.
TEST_F(RemoteTest, TheOptionWordsMoveThePortOnlyTogether) {
  struct Case {
    const char *irq, *address;
    uint16_t base;
    uint8_t irqLine;
  };
  const Case cases[] = {
      {"IRQ=5", "ADDR=&H2E8", 0x2E8, 5},
      {"IRQ=5", "", 0x2F8, 3},
      {"", "ADDR=&H2E8", 0x2F8, 3},
      {"IRQ=X", "ADDR=&H2E8", 0x2F8, 3},  // no digits read as 0
  };
  for (const Case& c : cases) {
    Restart();
    SCOPED_TRACE(std::string(c.irq) + " " + c.address);
    callerSession.comPort = 2;
    OpenRemotePort(c.irq, c.address);
    const PortBlock& block = serialDriver.ports[serialDriver.portSlot[1]];
    EXPECT_EQ(block.baseAddress, c.base);
    EXPECT_EQ(block.irq, c.irqLine);
    // Read at the expected base, this shows that the UART there was really programmed and not just
    // noted in the block.
    EXPECT_EQ(In(uint16_t(c.base + uartLcr)), eightNoneOne);
  }
}

TEST_F(RemoteTest, APortThatCannotBeOpenedEndsTheProgramWithItsMessage) {
  struct Case {
    const char* name;
    int32_t rate;
    float dataBits, comPort;
    const char *irq, *address;
    const char* report;
  };
  // The reports are regular expressions, hence the escaped brackets. IRQ 16 and port 0 already
  // fail at the move to the new address; with IRQ 4 and 300h the move succeeds and the opening
  // then fails with -9.
  const Case cases[] = {
      {"a rate without a code", 40000, 8, 1, "", "",
       "Error -2 opening comm port\nport speed 40000 \\(PCBOARD.SYS bytes 13-17 or 18-22\\): "
       "unknown to the driver\n\n.*text attribute 0C"},
      {"5 data bits", 2400, 5, 1, "", "",
       "Error -4 opening comm port\ndata bits 5 \\(PCBOARD.SYS byte 11\\): the door serves 7 or "
       "8\n"},
      {"port 17", 2400, 8, 17, "", "",
       "Error -1 opening comm port\nport number 17 \\(PCBOARD.SYS byte 125\\): the driver serves "
       "ports 1 to 16\n"},
      {"no UART at the address", 2400, 8, 1, "IRQ=4", "ADDR=&H300",
       "Error -9 opening comm port\nport number 1 \\(PCBOARD.SYS byte 125\\): no UART answers at "
       "address 300h \\(IRQ 4\\)\n"},
      {"IRQ 16", 2400, 8, 1, "IRQ=16", "ADDR=&H3F8",
       "Not able to set new IRQ and Address\nthe option word IRQ=16: the driver serves IRQs 0 to "
       "15\n\n"},
      {"port 0 moved", 2400, 8, 0, "IRQ=5", "ADDR=&H2E8",
       "Not able to set new IRQ and Address\nport number 0 \\(PCBOARD.SYS byte 125\\)"},
  };
  for (const Case& c : cases) {
    Restart();
    callerSession.baudRate = c.rate;
    callerSession.dataBits = c.dataBits;
    callerSession.comPort = c.comPort;
    doorConfig.bbsType = BbsType::PCB14;
    EXPECT_EXIT(
        {
          AddEndRoutine(ReportEnd);
          OpenRemotePort(c.irq, c.address);
          std::fprintf(stderr, "returned\n");
        },
        ExitedWithCode(1), std::string("screen:\n") + c.report)
        << c.name;
  }
}

TEST_F(RemoteTest, TheCallersBytesAreReadOneAtATime) {
  OpenRemotePort("", "");
  callerLine.Send("ab");
  // Bytes arrive only as time passes; the bound of 200 slices turns a lost byte into a failed
  // check instead of a hang.
  for (int slice = 0; slice < 200 && RemoteKeysWaiting() < 2; ++slice) GiveUpTimeSlice();
  EXPECT_EQ(RemoteKeysWaiting(), 2);
  std::string key = "old";
  ReadCallerKey(key);
  EXPECT_EQ(key, "a");
  ReadCallerKey(key);
  EXPECT_EQ(key, "b");
  ReadCallerKey(key);
  EXPECT_EQ(key, "b") << "nothing waits: the key stays";
}

// CTS held low keeps everything queued until the caller's modem raises it again.
TEST_F(RemoteTest, TextsWaitForRoomAndArriveWholeAndInOrder) {
  struct Case {
    const char* name;
    size_t queuedFirst;
    std::string text;
    bool plainCharacter;
  };
  // 300 bytes behind 8000 make 8300, 108 more than the 8192 the buffer holds. The 20000 can never
  // fit at once and have to go out in parts.
  const Case cases[] = {
      {"300 bytes behind 8000", 8000, std::string(300, 'x'), false},
      {"longer than the buffer", 0, std::string(20000, 'y'), false},
      {"a plain character on a full buffer", 8192, "z", true},
  };
  for (const Case& c : cases) {
    Restart();
    SCOPED_TRACE(c.name);
    OpenRemotePort("", "");
    callerLine.SetLines(lineUpWithoutCts);
    std::string first;
    for (size_t i = 0; i < c.queuedFirst; ++i) first += char('0' + i % 10);
    SendToCaller(first);
    ASSERT_EQ(QueuedForCaller(), c.queuedFirst);
    // Arranged before the send, which blocks until there is room: a line raised after it would
    // come too late.
    LinesAfterTicks(modemAllUp, 2);
    if (c.plainCharacter) WritePortCharacter(c.text[0]);
    else SendToCaller(c.text);
    const std::string expected = first + c.text;
    const std::string& got = CallerGets(expected.size());
    EXPECT_EQ(got.size(), expected.size());
    // Compared inside EXPECT_TRUE so that a failure does not print up to 20000 bytes.
    EXPECT_TRUE(got == expected) << "lost, cut or out of order";
  }
}

TEST_F(RemoteTest, CarrierLossAtASendOrAKeyCheckEndsTheDoor) {
  struct Case {
    const char* name;
    void (*operation)();
  };
  const Case cases[] = {
      {"a send", [] { SendToCaller("more"); }},
      {"a key check", [] { RemoteKeysWaiting(); }},
      {"a key read",
       [] {
         std::string key;
         ReadCallerKey(key);
       }},
  };
  for (const Case& c : cases) {
    Restart();
    OpenRemotePort("", "");
    callerLine.SetLines(0);
    for (int slice = 0; slice < 200 && CarrierPresent() == 1; ++slice) GiveUpTimeSlice();
    ASSERT_EQ(CarrierPresent(), 0);
    // Losing the carrier sets the rate to 1, the mark of a local session, so the message shows on
    // the screen and the caller gets 0 bytes.
    EXPECT_EXIT(
        {
          AddEndRoutine(ReportEnd);
          c.operation();
          std::fprintf(stderr, "returned\n");
        },
        ExitedWithCode(0),
        "screen:\n\nCarrier Dropped...\n.*text attribute 0C\ncaller got 0\nbaud 1, cts flow 1\n")
        << c.name;
  }
}

double stallStart = 0;

void ReportStall() { std::fprintf(stderr, "waited %d s\n", int(TimeOfDaySeconds() - stallStart)); }

TEST_F(RemoteTest, ALineThatTakesNothingForAMinuteCountsAsHungUp) {
  RunClockFast(5);                   // a minute in twelve ticks
  LinesAfterTicks(modemAllUp, 200);  // should the wait never end by itself
  OpenRemotePort("", "");
  callerLine.SetLines(lineUpWithoutCts);
  SendToCaller(std::string(serialBufferSize, 'q'));
  // The buffer is full, so the one byte more has to wait. End routines run last added first, which
  // puts "waited" ahead of "screen:". A limit of 60 s plus up to four ticks of 5 s stays below 80,
  // hence 60 to 79.
  EXPECT_EXIT(
      {
        AddEndRoutine(ReportEnd);
        AddEndRoutine(ReportStall);
        stallStart = TimeOfDaySeconds();
        SendToCaller("x");
        std::fprintf(stderr, "returned\n");
      },
      // The clock moves 5 s a tick, and a wait may take four ticks together.
      ExitedWithCode(0), "waited [67][0-9] s\nscreen:\n\nCarrier Dropped...\n");
}

TEST_F(RemoteTest, TheExitLetsTheQueueDrainBeforeItClosesThePort) {
  struct Case {
    const char* name;
    uint8_t linesLater;
    const char* report;
  };
  // Raising CTS lets all 500 bytes out, and closing the port then clears its flow control while
  // the rate stays 2400. Lines of 0 drop the carrier during the drain, so the exit takes the
  // hang-up path instead.
  const Case cases[] = {
      {"the caller takes it all", modemAllUp, "caller got 500\nbaud 2400, cts flow 0\n"},
      {"the caller hangs up meanwhile", 0,
       "screen:\n\nCarrier Dropped...\n.*caller got 0\nbaud 1, cts flow 1\n"},
  };
  for (const Case& c : cases) {
    Restart();
    OpenRemotePort("", "");
    callerLine.SetLines(lineUpWithoutCts);
    SendToCaller(std::string(500, 'e'));
    EXPECT_EXIT(
        {
          AddEndRoutine(ReportEnd);
          LinesAfterTicks(c.linesLater, 2);
          ExitDoor();
        },
        ExitedWithCode(0), c.report)
        << c.name;
  }
}

}  // namespace

}  // namespace quillon
