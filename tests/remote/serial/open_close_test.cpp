// Opening a port programs its UART and takes its interrupt; closing puts both back as the BBS
// left them.
#include "serial_fixture.h"

namespace quillon {

namespace {

using OpenCloseTest = SerialTest;

// A BBS that talked 7E1 at 9600 baud with its interrupts off and left DTR up for the call.
constexpr UartState bbsState{12, 0x00, 0x1A, mcrDtr};

// Opens port 1 and hands back the driver's result code. The result goes in as 1, so 1 comes back
// if OpenPort leaves it alone. The defaults are 8N1, which lets a case vary one setting at a time.
int16_t OpenResult(int16_t baudCode, int16_t parity = parityNone, int16_t stopBits = 1,
                   int16_t dataBits = 8) {
  int16_t result = 1;
  OpenPort(1, baudCode, parity, stopBits, dataBits, result);
  return result;
}

// The divisor is 115200 over the rate with the fraction cut off: 134 baud gives 859.7 and is
// programmed as 859, 2000 gives 57.6 and becomes 57. Rates too large for 16 signed bits are passed
// as the rate over -100, so -384 means 38400 and gives 3. The port is not closed between rates, so
// a new rate must also take effect on an open port.
TEST_F(OpenCloseTest, BaudCodesProgramTheirDivisors) {
  const struct {
    int16_t baudCode;
    uint16_t divisor;
  } rates[] = {{50, 2304}, {110, 1047}, {134, 859}, {2000, 57}, {9600, 12},
               {19200, 6}, {-384, 3},   {-576, 2},  {-1152, 1}};
  for (const auto& rate : rates) {
    EXPECT_EQ(OpenResult(rate.baudCode), PortOk) << rate.baudCode;
    EXPECT_EQ(ReadUart(com1).divisor, rate.divisor) << rate.baudCode;
  }
}

// A code has to be in the table, not merely divide well: 28800 would give a divisor of exactly 4
// and is still refused.
TEST_F(OpenCloseTest, CodesOutsideTheRateTableAreRefused) {
  // -27136 is 38400 squeezed into 16 bits; the table wants -384 for it.
  for (int16_t baudCode :
       {int16_t(-27136), int16_t(0), int16_t(100), int16_t(28800), int16_t(-1), int16_t(-115)})
    EXPECT_EQ(OpenResult(baudCode), BadBaudRate) << baudCode;
}

// Bits 0 and 1 hold the data bits less 5, bit 2 the second stop bit, bit 3 turns parity on, and
// bits 4 and 5 choose its kind. Space parity with 2 stop bits and 6 data bits is thus 01h + 04h +
// 08h + 30h = 3Dh.
TEST_F(OpenCloseTest, LineSettingsMakeTheLineControlValue) {
  const struct {
    int16_t parity, stopBits, dataBits;
    uint8_t lcr;
  } settings[] = {{parityNone, 1, 8, 0x03},
                  {parityEven, 1, 7, 0x1A},
                  {parityOdd, 2, 5, 0x0C},
                  {parityMark, 1, 8, 0x2B},
                  {paritySpace, 2, 6, 0x3D}};
  for (const auto& setting : settings) {
    ASSERT_EQ(OpenResult(2400, setting.parity, setting.stopBits, setting.dataBits), PortOk);
    EXPECT_EQ(ReadUart(com1).lcr, setting.lcr)
        << setting.parity << " " << setting.stopBits << " " << setting.dataBits;
  }
}

// Passes everything on to COM1's UART and counts the writes.
struct WriteCounter : PortDevice {
  int writes = 0;
  // Reads pass uncounted, so a driver that merely looks at the UART before refusing does not fail
  // the test.
  uint8_t Read(uint16_t offset) override QUILLON_REQUIRES(machineLock) {
    return uarts[0].Read(offset);
  }
  void Write(uint16_t offset, uint8_t value) override QUILLON_REQUIRES(machineLock) {
    ++writes;
    uarts[0].Write(offset, value);
  }
};

// Where several settings are wrong, the result names the first in the order baud, parity, stop
// bits, data bits: {2400, 5, 0, 9} is wrong in three and reports BadParity.
TEST_F(OpenCloseTest, SettingsAreCheckedInOrderBeforeTheUartIsTouched) {
  const struct {
    int16_t baudCode, parity, stopBits, dataBits, result;
  } cases[] = {
      {-27136, 5, 0, 9, BadBaudRate}, {2400, 5, 0, 9, BadParity},   {2400, -1, 1, 8, BadParity},
      {2400, 0, 0, 8, BadStopBits},   {2400, 0, 3, 9, BadStopBits}, {2400, 0, 1, 4, BadDataBits},
      {2400, 0, 2, 9, BadDataBits},
  };
  WriteCounter counter;
  // Counting at the ports catches even a write that leaves a register's value unchanged, which
  // comparing UART states would miss.
  MapPorts(com1, uartRegisterCount, counter);
  for (const auto& open : cases) {
    EXPECT_EQ(OpenResult(open.baudCode, open.parity, open.stopBits, open.dataBits), open.result)
        << open.baudCode << " " << open.parity << " " << open.stopBits << " " << open.dataBits;
  }
  EXPECT_EQ(counter.writes, 0);
  MapPorts(com1, uartRegisterCount, uarts[0]);
}

TEST_F(OpenCloseTest, OpenEnablesTheUartInterruptsAndHooksTheMachine) {
  InterruptHandler before[] = {GetVector(com1Vector), GetVector(userTimerVector),
                               GetVector(dosTerminateInterrupt), GetVector(dosFunctionInterrupt)};
  Open();
  UartState state = ReadUart(com1);
  EXPECT_EQ(state.ier, ierMask);
  // On a PC, OUT2 lets the UART's interrupt line through to the interrupt controller; without it
  // the interrupts enabled in the IER would not arrive.
  EXPECT_EQ(state.mcr, mcrDtr | mcrRts | mcrOut2);
  EXPECT_EQ(In(masterMask) & (1 << 4), 0) << "IRQ 4 unmasked";
  EXPECT_NE(GetVector(com1Vector), before[0]);
  EXPECT_NE(GetVector(userTimerVector), before[1]);
  EXPECT_NE(GetVector(dosTerminateInterrupt), before[2]);
  EXPECT_NE(GetVector(dosFunctionInterrupt), before[3]);
}

TEST_F(OpenCloseTest, ClosePutsBackTheUartAsTheBbsLeftIt) {
  // DTR alone, both lines down, and both up with OUT2: a close that always dropped or always
  // raised the lines would fail at least one of them.
  for (uint8_t bbsLines : {uint8_t(mcrDtr), uint8_t(0), uint8_t(mcrDtr | mcrRts | mcrOut2)}) {
    UartState bbs = bbsState;
    bbs.mcr = bbsLines;
    ProgramUart(com1, bbs);
    // Masked before the open, so that the last check can tell a restored mask from one the close
    // left open.
    Out(masterMask, In(masterMask) | 1 << 4);
    InterruptHandler irqBefore = GetVector(com1Vector);
    Open();
    Close();
    EXPECT_EQ(ReadUart(com1), bbs);
    // OUT2 stays inside the machine, so the modem's end is compared on DTR and RTS alone.
    EXPECT_EQ(line.ControlLines(), bbsLines & (mcrDtr | mcrRts)) << "what the modem sees";
    EXPECT_EQ(GetVector(com1Vector), irqBefore);
    EXPECT_NE(In(masterMask) & 1 << 4, 0) << "IRQ 4 masked again";
  }
}

TEST_F(OpenCloseTest, OpeningAgainStillRestoresTheBbsState) {
  ProgramUart(com1, bbsState);
  Open(1, 2400);
  // The second open must not save the UART's state afresh: by now it holds the 2400 baud settings,
  // and the close would put those back instead of the BBS's divisor of 12.
  Open(1, 19200);
  EXPECT_EQ(ReadUart(com1).divisor, 6);
  Close();
  EXPECT_EQ(ReadUart(com1), bbsState);
  Uninstall();
  EXPECT_EQ(ReadUart(com1), bbsState);
}

TEST_F(OpenCloseTest, UninstallPutsBackEveryVector) {
  const uint8_t vectors[] = {com1Vector, userTimerVector, dosTerminateInterrupt,
                             dosFunctionInterrupt};
  InterruptHandler before[4];
  for (int i = 0; i < 4; ++i) before[i] = GetVector(vectors[i]);
  ProgramUart(com1, bbsState);
  Open();
  // No close comes first, so uninstalling has to restore the UART of a port that is still open as
  // well as the vectors.
  Uninstall();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(GetVector(vectors[i]), before[i]) << int(vectors[i]);
  EXPECT_EQ(ReadUart(com1), bbsState);
}

TEST_F(OpenCloseTest, SlaveIrqUnmasksTheCascadeLine) {
  Out(masterMask, 0xFF);
  Out(slaveMask, 0xFF);
  InterruptHandler before = GetVector(IrqVector(10));
  int16_t result = 1;
  SetPortAddress(1, com1, 10, result);
  Open();
  EXPECT_EQ(In(slaveMask), 0xFF & ~(1 << 2));
  EXPECT_EQ(In(masterMask), 0xFF & ~(1 << cascadeIrq));
  EXPECT_NE(GetVector(0x72), before);
  Close();
  EXPECT_EQ(In(slaveMask), 0xFF);
  EXPECT_EQ(In(masterMask), 0xFF & ~(1 << cascadeIrq)) << "the cascade line stays open";
  EXPECT_EQ(GetVector(0x72), before);
}

TEST_F(OpenCloseTest, PortsSharingAnIrqKeepItUntilTheLastCloses) {
  InterruptHandler before = GetVector(com1Vector);
  Open(1);
  Open(3);  // COM3, IRQ 4 as well
  Close(3);
  EXPECT_EQ(In(masterMask) & 1 << 4, 0) << "port 1 still needs IRQ 4";
  // An unmasked line is not enough: bytes must still reach port 1 after port 3 has let go of the
  // shared IRQ.
  line.Send("still here");
  EXPECT_TRUE(WaitFor([] { return ReceiveCount() == 10; }));
  Close(1);
  EXPECT_EQ(GetVector(com1Vector), before);
  Uninstall();
  EXPECT_EQ(GetVector(com1Vector), before);
}

TEST_F(OpenCloseTest, BytesWaitingBeforeTheOpenAreDroppedAndLaterOnesArrive) {
  line.Send("stale");
  Open();
  EXPECT_EQ(ReceiveCount(), 0);
  line.Send("fresh");
  ASSERT_TRUE(WaitFor([] { return ReceiveCount() == 5; }));
  EXPECT_EQ(Read(10), "fresh");
}

}  // namespace

}  // namespace quillon
