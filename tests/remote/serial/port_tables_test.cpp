// Port numbers, slots, and where each port is found: built in, from the BIOS, the PS/2 layout
// and SetPortAddress.
#include <functional>

#include "platform/pc/bios_data.h"
#include "platform/pc/memory.h"
#include "serial_fixture.h"

namespace quillon {

namespace {

using PortOperation = std::function<int16_t(int16_t port)>;

// Opens with settings that are valid in themselves, so a refusal comes from the port number, its
// slot or its address.
int16_t OpenResult(int16_t port) {
  int16_t result = 1;
  OpenPort(port, baud115200, parityNone, 1, 8, result);
  return result;
}

// Doubles as a probe of a port's state without opening it: the tests below tell PortNotOpen,
// NoFreeSlot and NoUart apart by it.
int16_t ReceiveCountResult(int16_t port) {
  uint16_t count = 0;
  int16_t result = 1;
  GetReceiveCount(port, count, result);
  return result;
}

struct NamedOperation {
  const char* name;
  PortOperation run;
  // True where a valid port number that is not open must give PortNotOpen; the test of closed
  // ports skips the others.
  bool needsOpenPort;
};

// Arguments other than the port number are valid throughout, so a refusal can be put down to the
// port. An operation added to the driver needs an entry here to be covered by the two tests that
// walk the table.
const NamedOperation everyOperation[] = {
    {"OpenPort", OpenResult, false},
    {"SetPortAddress",
     [](int16_t port) {
       int16_t result = 1;
       SetPortAddress(port, com1, 4, result);
       return result;
     },
     false},
    {"SetCtsFlow",
     [](int16_t port) {
       int16_t result = 1;
       SetCtsFlow(port, true, result);
       return result;
     },
     false},
    {"GetModemStatus",
     [](int16_t port) {
       int16_t bits[8], result = 1;
       GetModemStatus(port, bits[0], bits[1], bits[2], bits[3], bits[4], bits[5], bits[6], bits[7],
                      result);
       return result;
     },
     true},
    {"GetReceiveCount", ReceiveCountResult, true},
    {"GetTransmitCounts",
     [](int16_t port) {
       uint16_t sent = 0, queued = 0;
       int16_t result = 1;
       GetTransmitCounts(port, sent, queued, result);
       return result;
     },
     true},
    {"ReadPort",
     [](int16_t port) {
       int16_t result = 1;
       ReadPort(port, 10, result);
       return result;
     },
     true},
    {"WritePort",
     [](int16_t port) {
       int16_t result = 1;
       WritePort(port, "x", result);
       return result;
     },
     true},
    {"SuspendPort",
     [](int16_t port) {
       int16_t result = 1;
       SuspendPort(port, result);
       return result;
     },
     true},
    {"ResumePort",
     [](int16_t port) {
       int16_t result = 1;
       ResumePort(port, result);
       return result;
     },
     true},
    {"ClosePort",
     [](int16_t port) {
       int16_t result = 1;
       ClosePort(port, result);
       return result;
     },
     true},
};

using PortTablesTest = SerialTest;

TEST_F(PortTablesTest, PortNumbersOutsideOneToSixteenAreRefusedByEveryOperation) {
  for (const NamedOperation& operation : everyOperation)
    for (int16_t port : {int16_t(0), int16_t(17), int16_t(-1)})
      EXPECT_EQ(operation.run(port), BadPortNumber) << operation.name << " port " << port;
}

TEST_F(PortTablesTest, OperationsOnAPortNotOpenAreRefused) {
  for (const NamedOperation& operation : everyOperation) {
    if (!operation.needsOpenPort) continue;
    EXPECT_EQ(operation.run(2), PortNotOpen) << operation.name << " before the open";
  }
  Open(2);
  Close(2);
  // PortNotOpen has to come back both before a first open and after a close, when the slot has
  // already been used.
  EXPECT_EQ(ReceiveCountResult(2), PortNotOpen) << "after the close";
}

TEST_F(PortTablesTest, ThirdPortNumberFindsBothSlotsTaken) {
  Open(1);
  Open(2);
  // Ports 1 and 2 hold the two slots. A port without one is told so even by a plain query, ahead
  // of any word on whether it is open.
  EXPECT_EQ(OpenResult(3), NoFreeSlot);
  EXPECT_EQ(ReceiveCountResult(3), NoFreeSlot);
  Close(1);
  EXPECT_EQ(OpenResult(3), NoFreeSlot) << "a closed port keeps its slot";
  // Port 1 gets back the slot it kept, though port 3 was refused in between.
  Open(1);
}

TEST_F(PortTablesTest, AddressWithoutUartLeavesTheSlotFree) {
  // The table holds one word per port, so COM4 is at offset 3 * 2 = 6. It has to be set before the
  // driver's first use, which is when the addresses are read.
  PokeWord(biosDataSegment, comAddressTable + 6, 0x1230);  // COM4 where nothing answers
  Open(1);
  EXPECT_EQ(OpenResult(4), NoUart);
  // Needs the second slot; had the failed open of port 4 kept it, this one would find none free.
  Open(2);
}

TEST_F(PortTablesTest, SetPortAddressChecksTheIrqAndPointsTheNextOpenThere) {
  int16_t result = 1;
  // The nearest values outside the IRQ range 0 to 15.
  for (int16_t irq : {int16_t(16), int16_t(-1)}) {
    SetPortAddress(1, com2, irq, result);
    EXPECT_EQ(result, BadIrq) << irq;
  }
  // The first call of the driver: the BIOS addresses read now must not replace the new entry.
  UartState com1Before = ReadUart(com1), com2Before = ReadUart(com2);
  InterruptHandler irq3Before = GetVector(IrqVector(3));
  SetPortAddress(1, com2, 3, result);
  ASSERT_EQ(result, PortOk);
  EXPECT_EQ(ReadUart(com2), com2Before) << "the UART is programmed only by the open";
  Open(1, 9600);
  // Port 1 now drives COM2's UART: 115200 / 9600 = 12 appears there, while COM1's registers stay
  // as they were.
  EXPECT_EQ(ReadUart(com2).divisor, 12);
  EXPECT_EQ(ReadUart(com1), com1Before);
  EXPECT_NE(GetVector(IrqVector(3)), irq3Before);
}

// Something at an I/O address that is no UART: its LSR reads as given, and it keeps what is
// written to the scratch register or to the divisor latch only when told to.
struct NotAUart : PortDevice {
  // 60h is what an idle UART reports, with both transmitter-empty bits set, so the line status
  // alone cannot give the device away.
  uint8_t lineStatus = 0x60;
  bool keepsScratch = false, keepsDivisor = false;
  uint8_t lcr = 0, scratch = 0, divisorLow = 0;
  uint8_t Read(uint16_t offset) override {
    switch (offset) {
      case uartLsr: return lineStatus;
      case uartLcr: return lcr;
      case uartScr: return scratch;
      // As on a UART, this offset is the divisor's low byte only while DLAB is set in the LCR;
      // otherwise it reads 0 here, as if no byte had come in.
      case uartDll: return lcr & lcrDlab ? divisorLow : 0;
      default: return 0;
    }
  }
  void Write(uint16_t offset, uint8_t value) override {
    if (offset == uartLcr) lcr = value;
    if (offset == uartScr && keepsScratch) scratch = value;
    if (offset == uartDll && lcr & lcrDlab && keepsDivisor) divisorLow = value;
  }
};

TEST_F(PortTablesTest, AMovedPortIsOpenedOnlyWhereAUartAnswers) {
  // The device keeps neither register, one of them or the other, and is refused in all three
  // cases, so an open has to find both the scratch register and the divisor latch holding what was
  // written.
  NotAUart device;
  const struct {
    const char* name;
    uint16_t address;
    bool keepsScratch, keepsDivisor;
    int16_t result;
  } cases[] = {
      {"nothing there: FFh", 0xFFFF, false, false, NoUart},  // the registers wrap to 0004h
      {"keeps nothing", 0x300, false, false, NoUart},
      {"keeps no divisor", 0x300, true, false, NoUart},
      {"keeps no scratch", 0x300, false, true, NoUart},
      {"a UART", com2, true, true, PortOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MapPorts(0x300, uartRegisterCount, device);
    device.keepsScratch = c.keepsScratch;
    device.keepsDivisor = c.keepsDivisor;
    int16_t result = 1;
    SetPortAddress(1, c.address, 4, result);  // assigns the slot while COM1 is still there
    ASSERT_EQ(result, PortOk);
    EXPECT_EQ(OpenResult(1), c.result);
    uint16_t address = 0;
    int16_t irq = 0;
    GetPortAddress(1, address, irq, result);
    // The new address and IRQ stay on record even when the open fails, and the port then counts as
    // not open.
    EXPECT_EQ(address, c.address);
    EXPECT_EQ(irq, 4);
    EXPECT_EQ(ReceiveCountResult(1), c.result == PortOk ? PortOk : PortNotOpen);
    if (c.result == PortOk) Close(1);
  }
  // The device is a local, so its ports are unmapped before it goes out of scope.
  UnmapPorts(0x300, uartRegisterCount);
}

TEST_F(PortTablesTest, FirstUseTakesTheComAddressesTheBiosFound) {
  // Both words are set before the first open, as the driver reads the table on first use. Distinct
  // rates then show which UART each port drives: 9600 gives 12 and 2400 gives 48.
  PokeWord(biosDataSegment, comAddressTable, com3);   // COM1 is at 3E8h here
  PokeWord(biosDataSegment, comAddressTable + 2, 0);  // no COM2: the built-in entry stays
  Open(1, 9600);
  Open(2, 2400);
  EXPECT_EQ(ReadUart(com3).divisor, 12);
  EXPECT_EQ(ReadUart(com2).divisor, 48);
}

struct MachineModel {
  uint8_t model, submodel;
  bool ps2;
};

// Models FAh and F8h are PS/2 by the model byte alone, while FCh depends on the submodel. The last
// entry has submodel 4 under another model, so a check of the submodel by itself would fail.
const MachineModel machineModels[] = {
    {0xFA, 0x00, true}, {0xF8, 0x00, true},  {0xFC, 0x04, true},  {0xFC, 0x05, true},
    {0xFC, 0x09, true}, {0xFC, 0x01, false}, {0xFF, 0x00, false}, {0xFE, 0x04, false},
};

// The handler is given nothing but the registers, so the model to report reaches it through a
// global. The table is global too, because the driver reads it through a pointer after the handler
// has returned.
MachineModel reportedModel;
char configurationTable[8];

// Answers INT 15h with AH = C0h: ES:BX points at a table with its length in the first word, the
// model at offset 2 and the submodel at 3. AH = 0 and a clear carry mean success; other calls
// leave the registers as they were.
void ConfigurationQuery(Registers& regs) {
  if (High(regs.ax) != 0xC0) return;
  configurationTable[0] = 8;
  configurationTable[2] = char(reportedModel.model);
  configurationTable[3] = char(reportedModel.submodel);
  regs.esBx = configurationTable;
  regs.ax = 0;
  regs.carry = false;
}

TEST_F(PortTablesTest, Ps2MachinesGetThePs2PortAddresses) {
  for (const MachineModel& machine : machineModels) {
    // The model is asked for on first use, so the driver is reset for each machine; otherwise the
    // first one's addresses would stay.
    ResetSerialDriver();
    reportedModel = machine;
    SetVector(0x15, ConfigurationQuery);
    // Port 5 shares COM1's UART in the built-in table and has none behind it on a PS/2.
    EXPECT_EQ(ReceiveCountResult(5), machine.ps2 ? NoUart : PortNotOpen)
        << std::hex << int(machine.model) << " " << int(machine.submodel);
  }
}

TEST_F(PortTablesTest, Ps2OptionAfterFirstUsePutsPortsThreeToEightAtThePs2Addresses) {
  // Initialising first fills the tables with the ordinary addresses, so the option has to
  // overwrite entries already there.
  InitialiseSerialDriver();
  UsePs2Addresses();
  const uint16_t expected[] = {0x3220, 0x3228, 0x4220, 0x4228, 0x5220, 0x5228};
  for (int port = 3; port <= 8; ++port)
    EXPECT_EQ(serialDriver.defaultAddress[PortIndex(port)], expected[port - 3]) << port;
  // Port 1 keeps IRQ 4, and ports 2 to 16 all move to IRQ 3, including those above 8 whose
  // addresses are not checked here.
  EXPECT_EQ(serialDriver.defaultIrq[0], 4);
  for (int port = 2; port <= 16; ++port)
    EXPECT_EQ(serialDriver.defaultIrq[PortIndex(port)], 3) << port;
}

}  // namespace

}  // namespace quillon
