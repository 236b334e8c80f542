// Where each logical port lives (address and IRQ), the one-time set-up, and slot assignment.
#include "platform/dos/dos.h"
#include "platform/pc/bios_data.h"
#include "platform/pc/bios_system.h"
#include "platform/pc/io_bus.h"
#include "platform/pc/memory.h"
#include "remote/serial/driver_state.h"
#include "remote/serial/uart_registers.h"

namespace quillon {

constinit SerialDriver serialDriver;

namespace {

// Ports 3-8 of the PS/2 layout; every port but the first interrupts on IRQ 3.
constexpr int firstPs2Port = 3;
constexpr uint16_t ps2Address[] = {0x3220, 0x3228, 0x4220, 0x4228, 0x5220, 0x5228};
constexpr uint8_t ps2Irq = 3;

// Machines whose serial ports follow the PS/2 layout.
constexpr uint8_t modelPs2Model30 = 0xFA;
constexpr uint8_t modelPs2Model80 = 0xF8;
constexpr uint8_t submodelPs2Model50 = 0x04;
constexpr uint8_t submodelPs2Model60 = 0x05;
constexpr uint8_t submodelPs2Model30286 = 0x09;

constexpr int biosComPorts = 4;

// Asks the BIOS for its configuration table and judges the machine by the model and submodel bytes
// in it.
bool IsPs2Machine() {
  Registers regs;
  regs.ax = Word(systemConfiguration, 0);
  regs.carry = true;  // stays set where no BIOS answers
  Interrupt(biosSystemInterrupt, regs);
  if (regs.carry || regs.esBx == nullptr) return false;
  auto model = uint8_t(regs.esBx[configModel]);
  auto submodel = uint8_t(regs.esBx[configSubmodel]);
  if (model == modelPs2Model30 || model == modelPs2Model80) return true;
  // The AT model byte is shared with machines that are no PS/2, so here the submodel decides.
  return model == atModel && (submodel == submodelPs2Model50 || submodel == submodelPs2Model60 ||
                              submodel == submodelPs2Model30286);
}

}  // namespace

// Clears the driver's records only: no UART, vector or mask is touched. The next operation runs
// the set-up again.
void ResetSerialDriver() { serialDriver = SerialDriver{}; }

void InitialiseSerialDriver() {
  if (serialDriver.initialised) return;
  serialDriver.initialised = true;
  AddEndRoutine(Uninstall);
  // The PS/2 table goes in first, so that a nonzero BIOS entry for ports 1-4 overrides it. If the
  // BIOS word for port 3 is 0, a PS/2 keeps 3220h there.
  if (IsPs2Machine()) UsePs2Addresses();
  for (int i = 0; i < biosComPorts; ++i) {
    uint16_t address = PeekWord(biosDataSegment, uint16_t(comAddressTable + 2 * i));
    if (address != 0) serialDriver.defaultAddress[size_t(i)] = address;
  }
}

void UsePs2Addresses() {
  for (int i = 0; i < int(std::size(ps2Address)); ++i)
    serialDriver.defaultAddress[PortIndex(firstPs2Port + i)] = ps2Address[size_t(i)];
  for (int port = 2; port <= portCount; ++port) serialDriver.defaultIrq[PortIndex(port)] = ps2Irq;
}

// AssignSlot serves here mainly to check the number. NoUart and NoFreeSlot are passed over,
// because a port with no UART at its present address must still be movable. An open port goes on
// using the addresses in its block until it is opened again.
void SetPortAddress(int16_t port, uint16_t address, int16_t irq, int16_t& result) {
  int8_t slot = noSlot;
  result = AssignSlot(port, slot);
  if (result == BadPortNumber) return;
  if (irq < 0 || irq >= irqCount) {
    result = BadIrq;
    return;
  }
  serialDriver.defaultAddress[PortIndex(port)] = address;
  serialDriver.defaultIrq[PortIndex(port)] = uint8_t(irq);
  result = PortOk;
}

// Checks the number itself instead of calling AssignSlot, so that asking neither claims a slot nor
// reads a UART.
void GetPortAddress(int16_t port, uint16_t& address, int16_t& irq, int16_t& result) {
  InitialiseSerialDriver();
  result = port < 1 || port > portCount ? BadPortNumber : PortOk;
  if (result != PortOk) return;
  const SerialDriver& driver = serialDriver;
  const int8_t slot = driver.portSlot[PortIndex(port)];
  if (slot != noSlot && driver.ports[slot].isOpen) {
    address = driver.ports[slot].baseAddress;
    irq = int16_t(driver.ports[slot].irq);
    return;
  }
  address = driver.defaultAddress[PortIndex(port)];
  irq = driver.defaultIrq[PortIndex(port)];
}

// Gives a port its slot on first use and the same one on later calls. The slot is recorded both by
// port and in the active list, and the two must agree.
int16_t AssignSlot(int16_t port, int8_t& slot) {
  InitialiseSerialDriver();
  if (port < 1 || port > portCount) return BadPortNumber;
  SerialDriver& driver = serialDriver;
  slot = driver.portSlot[PortIndex(port)];
  if (slot != noSlot) return PortOk;
  if (driver.activeSlotCount == slotCount) return NoFreeSlot;
  // A quick test of one bit before a slot is spent on the port; OpenPort probes the UART's
  // registers afterwards.
  if (In(uint16_t(driver.defaultAddress[PortIndex(port)] + uartLsr)) & lsrNoUart) return NoUart;
  bool taken[slotCount] = {};
  for (int i = 0; i < driver.activeSlotCount; ++i) taken[driver.activeSlots[i]] = true;
  // The count check above leaves at least one of the two slots free, so if 0 is taken, 1 is not.
  slot = taken[0] ? 1 : 0;
  driver.portSlot[PortIndex(port)] = slot;
  driver.activeSlots[driver.activeSlotCount++] = slot;
  return PortOk;
}

// A port that is not open still gets its slot before PortNotOpen is returned.
int16_t OpenSlot(int16_t port, int8_t& slot) {
  int16_t result = AssignSlot(port, slot);
  if (result == PortOk && !serialDriver.ports[slot].isOpen) result = PortNotOpen;
  return result;
}

// The earlier interrupt state is read before interrupts go off, so guards can nest: an inner one
// finds them disabled and leaves them so when it ends.
InterruptsOff::InterruptsOff() : wasEnabled(InterruptsEnabled()) { DisableInterrupts(); }

InterruptsOff::~InterruptsOff() {
  if (wasEnabled) EnableInterrupts();
}

}  // namespace quillon
