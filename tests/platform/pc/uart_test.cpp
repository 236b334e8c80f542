// The 8250 model through its ports, with a buffer wire playing the caller on COM1.
#include <chrono>
#include <string>
#include <vector>

#include "platform/pc/bios_data.h"
#include "platform/pc/manual_clock.h"
#include "platform/pc/uart8250.h"
#include "tests/platform/pc/machine_fixture.h"
#include "tests/support/buffer_wire.h"

namespace quillon {

namespace {

// Programs a simulated serial port through its registers while a buffer wire acts as the far end.
// Bytes sent on the wire arrive in the receive register, and bytes written to the transmit
// register are collected from the wire. The machine's clock is moved by hand, so a case decides
// when unread bytes have waited too long. Interrupts are checked in the port's identification
// register, in the controller's request register, or by running a service routine.
constexpr uint16_t com1 = 0x3F8;
constexpr uint16_t com2 = 0x2F8;
// The bit of IRQ 4 in the master controller's mask and request registers.
constexpr uint8_t irq4 = 1 << 4;

class UartTest : public MachineTest {
 protected:
  // The machine is reset first, so the wire is attached to the port as the case will find it.
  void SetUp() override {
    MachineTest::SetUp();
    AttachWire(1, line);
  }

  // This is a real port read with its side effects: reading IIR, LSR, RBR or MSR can clear a
  // condition, so the number and order of calls matter.
  static uint8_t Reg(uint16_t offset, uint16_t base = com1) { return In(base + offset); }
  static void Set(uint16_t offset, uint8_t value, uint16_t base = com1) {
    Out(base + offset, value);
  }

  // Longer than two character times at the power-on rate, so bytes kept waiting overrun.
  void LetBytesAge() { clock.Advance(std::chrono::milliseconds(2)); }

  // Time on the machine's clock stands still until a case advances it.
  ManualClock clock;
  BufferWire line;
};

TEST_F(UartTest, PowerOnRegistersAtEveryComPort) {
  for (uint16_t base : comBaseAddresses) {
    SCOPED_TRACE(base);
    EXPECT_EQ(Reg(uartIer, base), 0);
    EXPECT_EQ(Reg(uartIir, base), iirNoInterrupt);
    EXPECT_EQ(Reg(uartLcr, base), 0);
    EXPECT_EQ(Reg(uartMcr, base), 0);
    EXPECT_EQ(Reg(uartLsr, base), lsrThrEmpty | lsrTransmitterEmpty) << "bit 7 clear: a UART";
    EXPECT_EQ(Reg(uartMsr, base), 0) << "no modem: carrier absent";
  }
  EXPECT_EQ(In(0x3220 + uartLsr), 0xFF) << "no UART at a PS/2 address";
}

// One action on the UART and the IIR that follows it.
struct IirStep {
  const char* action;
  uint16_t readOffset;  // the register read to clear the condition
  uint8_t iirAfter;
};

TEST_F(UartTest, IirReportsTheHighestConditionUntilEachIsCleared) {
  // Together with the modem line and the two bytes below, this makes all four interrupt conditions
  // pending at once, so IIR has to rank them.
  Set(uartIer, ierMask);  // THR is empty: enabling its interrupt raises it
  line.SetLines(msrCts);
  line.Send("AB");
  LetBytesAge();  // B overruns A
  EXPECT_EQ(Reg(uartIir), iirLineStatus);
  const IirStep steps[] = {
      {"LSR read clears the overrun", uartLsr, iirReceivedData},
      {"RBR read takes B", uartRbr, iirThrEmpty},
      {"IIR read clears THR empty", uartIir, iirModemStatus},
      {"MSR read clears the delta", uartMsr, iirNoInterrupt},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.action);
    // Read for its side effect alone. The check in the second step already reads IIR while it
    // reports THR empty, and that read clears the condition, so the third step finds modem status
    // on both of its reads.
    Reg(step.readOffset);
    EXPECT_EQ(Reg(uartIir), step.iirAfter);
  }
}

TEST_F(UartTest, ThrEmptyInterruptComesWhenEnabledAndWhenThrEmpties) {
  Set(uartIer, ierThrEmpty);
  EXPECT_EQ(Reg(uartIir), iirThrEmpty);
  EXPECT_EQ(Reg(uartIir), iirNoInterrupt) << "the IIR read cleared it";
  Set(uartIer, ierThrEmpty);
  EXPECT_EQ(Reg(uartIir), iirNoInterrupt) << "already enabled: no new interrupt";
  // The wire takes the byte at once, so THR empties again and raises a new interrupt.
  Set(uartThr, 'x');
  EXPECT_EQ(Reg(uartIir), iirThrEmpty);
  EXPECT_EQ(line.TakeSent(), "x");
}

TEST_F(UartTest, UnreadPortKeepsOnlyTheLastByteAndFlagsOverrunOnce) {
  line.Send("ABC");
  LetBytesAge();
  EXPECT_EQ(Reg(uartLsr) & (lsrOverrun | lsrDataReady), lsrOverrun | lsrDataReady);
  EXPECT_EQ(Reg(uartLsr) & (lsrOverrun | lsrDataReady), lsrDataReady) << "reading cleared OE";
  EXPECT_EQ(Reg(uartRbr), 'C');
  EXPECT_EQ(Reg(uartLsr) & lsrDataReady, 0);
  // The overwritten bytes were taken off the wire too and do not turn up later.
  EXPECT_EQ(line.Waiting(), 0u);
}

struct DeltaCase {
  // The first MSR read after the change must give the new lines plus these delta bits, the second
  // the lines alone.
  uint8_t from, to, deltas;
};

TEST_F(UartTest, ModemStatusDeltasFollowTheLinesAndClearOnRead) {
  // RI differs from the other lines: its rise sets no delta, and its fall sets the trailing-edge
  // bit.
  const DeltaCase cases[] = {
      {0, msrDcd, msrDeltaDcd},
      {msrDcd, 0, msrDeltaDcd},
      {0, msrCts, msrDeltaCts},
      {0, msrDsr, msrDeltaDsr},
      {0, msrRi, 0},
      {msrRi, 0, msrTrailingEdgeRi},
      {0, modemAllUp, msrDeltaDcd | msrDeltaDsr | msrDeltaCts},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << int(test.from) << " -> " << int(test.to));
    line.SetLines(test.from);
    // Discards the deltas caused by moving to the starting state, so that just the change under
    // test is seen.
    Reg(uartMsr);
    line.SetLines(test.to);
    EXPECT_EQ(Reg(uartMsr), test.to | test.deltas);
    EXPECT_EQ(Reg(uartMsr), test.to);
  }
}

TEST_F(UartTest, Out2GatesTheInterruptOntoIrq4) {
  // IRQ 4 is masked at power-on, so the request stays visible in IRR.
  Set(uartIer, ierReceivedData);
  // The byte is pending before OUT2 is set, so turning OUT2 on is by itself what raises the
  // request.
  line.Send("x");
  EXPECT_EQ(ReadIrr(masterPicBase) & irq4, 0);
  Set(uartMcr, mcrOut2);
  EXPECT_EQ(ReadIrr(masterPicBase) & irq4, irq4) << "OUT2 on: a rising edge";
}

TEST_F(UartTest, LoopbackFeedsOutputsBackAndLeavesTheLineAlone) {
  Set(uartMcr, mcrDtr | mcrRts);
  EXPECT_EQ(line.ControlLines(), mcrDtr | mcrRts);
  Set(uartIer, ierMask);
  // Loopback ties DTR to DSR, RTS to CTS, OUT1 to RI and OUT2 to DCD, so four outputs show as four
  // inputs.
  Set(uartMcr, mcrLoopback | mcrDtr | mcrRts | mcrOut1 | mcrOut2);
  EXPECT_EQ(Reg(uartMsr) & msrLines, msrDcd | msrRi | msrDsr | msrCts);
  EXPECT_EQ(line.ControlLines(), 0) << "the outputs go inactive";
  Set(uartThr, 'Q');
  EXPECT_EQ(Reg(uartLsr) & lsrDataReady, lsrDataReady);
  EXPECT_EQ(Reg(uartRbr), 'Q');
  EXPECT_EQ(line.TakeSent(), "");
  EXPECT_EQ(ReadIrr(masterPicBase) & irq4, 0) << "the OUT2 pin is inactive in loopback";

  // After loopback the outputs reach the wire again and MSR shows the wire's own lines, none of
  // which was raised.
  Set(uartMcr, mcrDtr | mcrRts | mcrOut2);
  EXPECT_EQ(line.ControlLines(), mcrDtr | mcrRts);
  EXPECT_EQ(Reg(uartMsr) & msrLines, 0);
}

// Shared with the service routine, which is a plain function and cannot capture; the case has to
// clear it first.
std::string received;

// A service routine that empties every pending condition, as an interrupt-driven driver does.
void ServiceCom1(Registers&) {
  // The bit is set when nothing is pending. The controller latches rising edges, so returning with
  // a condition left would keep the line high and bring no further interrupt.
  while (!(In(com1 + uartIir) & iirNoInterrupt)) {
    // This read clears a line status condition and the RBR read below clears received data, which
    // covers the two interrupts the case enables.
    uint8_t status = In(com1 + uartLsr);
    EXPECT_EQ(status & lsrOverrun, 0);
    if (status & lsrDataReady) received += char(In(com1 + uartRbr));
  }
  Out(masterPicBase + picCommand, nonSpecificEoi);
}

TEST_F(UartTest, ServicedPortLosesNothingWhateverTheBacklog) {
  received.clear();
  SetVector(IrqVector(comIrqs[0]), ServiceCom1);
  Set(uartIer, ierReceivedData | ierLineStatus);
  Set(uartMcr, mcrDtr | mcrRts | mcrOut2);
  // Opens IRQ 4 and leaves the other mask bits as they were.
  Out(masterPicBase + picData, In(masterPicBase + picData) & ~irq4);
  std::string burst;
  // The repeating alphabet makes a dropped or swapped byte show in the comparison.
  for (int i = 0; i < 3000; ++i) burst += char('a' + i % 26);
  // Keeps the routine from running until the whole burst has been sent and has aged. Its overrun
  // check fails if the delay cost a byte.
  DisableInterrupts();
  line.Send(burst);
  LetBytesAge();  // far longer than the receiver could hold them on a real line
  EnableInterrupts();
  // The limit on slices turns a lost byte into a failed comparison instead of an endless wait.
  for (int slice = 0; slice < 200 && received.size() < burst.size(); ++slice) GiveUpTimeSlice();
  EXPECT_EQ(received, burst);
}

TEST_F(UartTest, DivisorLatchSharesOffsetsWithDataAndIer) {
  Set(uartIer, ierReceivedData);
  // With DLAB set, offsets 0 and 1 reach the divisor instead of the data and interrupt enable
  // registers.
  Set(uartLcr, lcrDlab | 0x03);
  EXPECT_EQ(Reg(uartDll) | Reg(uartDlm) << 8, 1) << "power-on divisor: 115200 bit/s";
  Set(uartDll, 0x34);
  Set(uartDlm, 0x12);
  EXPECT_EQ(Reg(uartDll), 0x34);
  EXPECT_EQ(Reg(uartDlm), 0x12);
  EXPECT_EQ(line.TakeSent(), "") << "a DLL write is not a THR write";
  Set(uartLcr, 0x03);
  // The 12h written to the same offset went to the divisor and must not have changed IER.
  EXPECT_EQ(Reg(uartIer), ierReceivedData);
}

struct CharacterCase {
  uint16_t divisor;
  uint8_t lcr;
  // Fractions of a nanosecond are dropped: 10 bits at 9600 bit/s take 1,041,666.67 ns and are
  // expected as 1,041,666.
  long long nanoseconds;
};

TEST_F(UartTest, CharacterTimeCountsStartDataParityAndStopBits) {
  // The rate is 115200 over the divisor, so 384 gives 300 bit/s, and 7.5 bits then take 25 ms.
  // Bits are one start bit, the data, parity if enabled and the stop bits: LCR 1Fh makes 1 + 8 + 1
  // + 2 = 12.
  const CharacterCase cases[] = {
      {12, 0x03, 1'041'666},     // 9600 8N1: 10 bits
      {1, 0x1F, 104'166},        // 115200 8E2: 12 bits
      {384, 0x04, 25'000'000},   // 300 5N1.5: 7.5 bits
      {0, 0x00, 3'982'222'222},  // divisor 0 counts 65536, 5N1: 7 bits
  };
  for (const auto& test : cases)
    EXPECT_EQ(CharacterTime(test.divisor, test.lcr).count(), test.nanoseconds)
        << test.divisor << " " << int(test.lcr);
}

// The line's speed is the wire's: THR and the shift register empty as soon as it takes a byte.
TEST_F(UartTest, ThrWaitsWhileTheWireRefusesBytes) {
  constexpr uint8_t empty = lsrThrEmpty | lsrTransmitterEmpty;
  Set(uartIer, ierThrEmpty);
  EXPECT_EQ(Reg(uartIir), iirThrEmpty) << "raised by enabling it while THR is empty";
  Set(uartThr, 'a');
  EXPECT_EQ(Reg(uartLsr) & empty, empty);
  EXPECT_EQ(Reg(uartIir), iirThrEmpty);
  line.HoldTransmit(true);
  Set(uartThr, 'b');
  Set(uartThr, 'c');  // replaces b, which never left
  EXPECT_EQ(Reg(uartLsr) & empty, 0);
  EXPECT_EQ(Reg(uartIir), iirNoInterrupt);
  // Lets one byte through, which is c; THR is then empty again and the interrupt returns.
  line.PassBytes(1);
  EXPECT_EQ(Reg(uartLsr) & empty, empty);
  EXPECT_EQ(Reg(uartIir), iirThrEmpty);
  Set(uartThr, 'd');
  EXPECT_EQ(Reg(uartLsr) & empty, 0) << "the line took one byte only";
  // Ending the hold must send the waiting d without another register write.
  line.HoldTransmit(false);
  EXPECT_EQ(Reg(uartLsr) & empty, empty);
  EXPECT_EQ(line.TakeSent(), "acd");
}

TEST_F(UartTest, WireWaitingForAnOpenGoesToTheFirstPortThatRaisesDtrOrOut2) {
  // The fixture put its wire on COM1; removing it leaves that port free, so the checks see the new
  // wire's effect alone.
  DetachWire(line);
  BufferWire caller;
  caller.SetLines(modemAllUp);
  AttachWireOnOpen(caller);
  EXPECT_EQ(Reg(uartMsr, com2), 0);
  Set(uartMcr, mcrRts, com2);
  EXPECT_EQ(Reg(uartMsr, com2), 0) << "RTS alone does not open the port";
  Set(uartMcr, mcrDtr | mcrRts | mcrOut2, com2);
  EXPECT_EQ(Reg(uartMsr, com2) & msrLines, modemAllUp);
  Set(uartThr, 'z', com2);
  EXPECT_EQ(caller.TakeSent(), "z");
  // COM2 already claimed the caller, so opening COM1 afterwards must find no lines raised.
  Set(uartMcr, mcrDtr | mcrOut2);
  EXPECT_EQ(Reg(uartMsr) & msrLines, 0) << "COM1 keeps no modem";
}

}  // namespace

}  // namespace quillon
