// Opening a port (programming its UART and taking over its interrupt) and closing it again.
#include <algorithm>
#include <iterator>

#include "platform/dos/dos.h"
#include "platform/pc/io_bus.h"
#include "remote/serial/driver_state.h"
#include "remote/serial/uart_registers.h"

namespace quillon {

namespace {

constexpr int16_t rateTable[] = {50,   75,   110,  134,  150,   300,   600,  1200, 1800,
                                 2000, 2400, 4800, 9600, 14400, 19200, -384, -576, -1152};
constexpr uint8_t parityBits[] = {lcrParityNone, lcrParityOdd, lcrParityEven, lcrParityMark,
                                  lcrParitySpace};
constexpr int16_t fewestDataBits = 5;
constexpr int16_t mostDataBits = 8;
constexpr int16_t mostStopBits = 2;

// How long the open waits for a UART that keeps raising interrupts: about one second.
constexpr uint16_t drainTicks = 18;

// A negative code is the rate divided by 100, for rates that do not fit 16 bits.
uint16_t Divisor(int16_t baudCode) {
  if (baudCode < 0) return uint16_t(uartClockRate / 100 / uint32_t(-baudCode));
  return uint16_t(uartClockRate / uint32_t(baudCode));
}

int16_t CheckLineSettings(int16_t baudCode, int16_t parity, int16_t stopBits, int16_t dataBits) {
  if (std::find(std::begin(rateTable), std::end(rateTable), baudCode) == std::end(rateTable))
    return BadBaudRate;
  if (parity < parityNone || parity > paritySpace) return BadParity;
  if (stopBits < 1 || stopBits > mostStopBits) return BadStopBits;
  if (dataBits < fewestDataBits || dataBits > mostDataBits) return BadDataBits;
  return PortOk;
}

void SetRegisterAddresses(PortBlock& block, uint16_t base) {
  block.baseAddress = base;
  block.interruptEnableAddress = uint16_t(base + uartIer);
  block.interruptIdAddress = uint16_t(base + uartIir);
  block.lineControlAddress = uint16_t(base + uartLcr);
  block.modemControlAddress = uint16_t(base + uartMcr);
  block.lineStatusAddress = uint16_t(base + uartLsr);
  block.modemStatusAddress = uint16_t(base + uartMsr);
}

bool KeepsWhatIsWritten(uint16_t address) {
  const uint8_t saved = In(address);
  bool kept = true;
  for (uint8_t pattern : probePatterns) {
    Out(address, pattern);
    kept = kept && In(address) == pattern;
  }
  Out(address, saved);
  return kept;
}

// An address with no UART behind it reads FFh and keeps nothing; something else there keeps
// neither the scratch register's value nor the divisor latch's. The UART is left as found.
bool UartAnswers(const PortBlock& block) {
  if (In(block.lineStatusAddress) & lsrNoUart) return false;
  if (!KeepsWhatIsWritten(uint16_t(block.baseAddress + uartScr))) return false;
  const uint8_t lineControl = In(block.lineControlAddress);
  Out(block.lineControlAddress, uint8_t(lineControl | lcrDlab));
  const bool kept = KeepsWhatIsWritten(uint16_t(block.baseAddress + uartDll));
  Out(block.lineControlAddress, lineControl);
  return kept;
}

void SaveAndProgramUart(PortBlock& block, uint16_t divisor, uint8_t lineControl) {
  block.savedMcr = In(block.modemControlAddress);
  block.savedIer = In(block.interruptEnableAddress);
  block.savedLcr = In(block.lineControlAddress);
  Out(block.lineControlAddress, lcrDlab);
  block.savedDivisor =
      Word(In(uint16_t(block.baseAddress + uartDlm)), In(uint16_t(block.baseAddress + uartDll)));
  Out(uint16_t(block.baseAddress + uartDll), Low(divisor));
  Out(uint16_t(block.baseAddress + uartDlm), High(divisor));
  Out(block.lineControlAddress, lineControl);
}

void AttachIrq(int8_t slot) {
  SerialDriver& driver = serialDriver;
  int irq = driver.ports[slot].irq;
  uint8_t vector = IrqVectorNumber(irq);
  if (!driver.savedIrqVector[slot]) {
    // A port already open on this line holds the vector that was there before the driver.
    driver.savedIrqVector[slot] = driver.irqSlotCount[irq] > 0
                                      ? driver.savedIrqVector[driver.irqSlots[irq][0]]
                                      : SavedVector(DosGetVector(vector));
  }
  driver.irqSlots[irq][driver.irqSlotCount[irq]++] = slot;
  DosSetVector(vector, IrqEntry(irq));
  if (!driver.hooksInPlace) TakeOverVectors();
}

// Reads every register that clears a pending condition until the UART has none left, so that
// its edge-triggered interrupt line is low when the PIC starts listening.
void DrainUart(PortBlock& block) {
  {
    InterruptsOff off;
    block.tickCounter = 0;
  }
  uint8_t interruptId = 0;
  do {
    block.lastLineStatus = In(block.lineStatusAddress);
    block.lastModemStatus = In(block.modemStatusAddress);
    In(block.baseAddress);
    interruptId = In(block.interruptIdAddress);
  } while (!(interruptId & iirNoInterrupt) && block.tickCounter <= drainTicks);
}

bool IrqSharedByAnotherSlot(int8_t slot) {
  const SerialDriver& driver = serialDriver;
  int irq = driver.ports[slot].irq;
  for (int i = 0; i < driver.irqSlotCount[irq]; ++i)
    if (driver.irqSlots[irq][i] != slot) return true;
  return false;
}

void RestoreUart(int8_t slot) {
  PortBlock& block = serialDriver.ports[slot];
  if (!IrqSharedByAnotherSlot(slot)) MaskIrq(block.irq);
  Out(block.lineControlAddress, lcrDlab);
  Out(uint16_t(block.baseAddress + uartDll), Low(block.savedDivisor));
  Out(uint16_t(block.baseAddress + uartDlm), High(block.savedDivisor));
  Out(block.lineControlAddress, uint8_t(block.savedLcr & ~lcrDlab));
  Out(block.interruptEnableAddress, block.savedIer);
  Out(block.lineControlAddress, block.savedLcr);
  Out(block.modemControlAddress, block.savedMcr);
}

void DetachIrq(int8_t slot) {
  SerialDriver& driver = serialDriver;
  int irq = driver.ports[slot].irq;
  int8_t* slots = driver.irqSlots[irq];
  uint8_t& count = driver.irqSlotCount[irq];
  int8_t* end = std::remove(slots, slots + count, slot);
  count = uint8_t(end - slots);
  if (count == 0) DosSetVector(IrqVectorNumber(irq), *driver.savedIrqVector[slot]);
  driver.savedIrqVector[slot].reset();
}

}  // namespace

void OpenPort(int16_t port, int16_t baudCode, int16_t parity, int16_t stopBits, int16_t dataBits,
              int16_t& result) {
  int8_t slot = noSlot;
  result = AssignSlot(port, slot);
  if (result != PortOk) return;
  result = CheckLineSettings(baudCode, parity, stopBits, dataBits);
  if (result != PortOk) return;

  PortBlock& block = serialDriver.ports[slot];
  // Opening again must not save the driver's own settings as the ones to put back.
  if (block.isOpen) ReleasePort(slot);
  SetRegisterAddresses(block, serialDriver.defaultAddress[PortIndex(port)]);
  block.irq = serialDriver.defaultIrq[PortIndex(port)];
  // The address may have been moved since the slot was assigned (SetPortAddress).
  if (!UartAnswers(block)) {
    result = NoUart;
    return;
  }
  block.baudCode = baudCode;
  block.parity = uint8_t(parity);
  block.stopBits = uint8_t(stopBits);
  block.dataBits = uint8_t(dataBits);

  auto lineControl = uint8_t((dataBits - fewestDataBits) + ((stopBits - 1) << lcrStopBitsShift) +
                             parityBits[parity]);
  SaveAndProgramUart(block, Divisor(baudCode), lineControl);
  AttachIrq(slot);
  Out(block.interruptEnableAddress, ierAllInterrupts);
  Out(block.modemControlAddress, mcrDtrRtsOut2);
  DrainUart(block);

  {
    InterruptsOff off;
    block.isOpen = true;
    block.suspended = false;
    block.sentCount = 0;
    block.rxBuffer.Empty();
    block.rxCount = 0;
    In(block.baseAddress);
    block.txBuffer.Empty();
    block.txCount = 0;
    block.irqSeen = false;
    block.irqSilent = false;
  }
  UnmaskIrq(block.irq);
  result = PortOk;
}

void ClosePort(int16_t port, int16_t& result) {
  int8_t slot = noSlot;
  result = OpenSlot(port, slot);
  if (result != PortOk) return;
  ReleasePort(slot);
}

void ReleasePort(int8_t slot) {
  InterruptsOff off;
  RestoreUart(slot);
  serialDriver.ports[slot].isOpen = false;
  DetachIrq(slot);
}

}  // namespace quillon
