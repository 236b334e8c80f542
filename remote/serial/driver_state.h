#pragma once
// The driver's own records and the pieces its units share. The rest of the system sees only
// serial_driver.h.
#include <array>
#include <cstdint>
#include <optional>

#include "platform/pc/cpu.h"
#include "remote/serial/byte_ring.h"
#include "remote/serial/serial_driver.h"

namespace quillon {

constexpr int portCount = 16;  // logical port numbers 1-16
constexpr int slotCount = 2;
constexpr int irqCount = 16;
constexpr int8_t noSlot = -1;

// Where the ports live until the BIOS, the PS/2 check or SetPortAddress say otherwise.
constexpr std::array<uint16_t, portCount> builtInAddress = {
    0x3F8, 0x2F8, 0x3E8, 0x2E8, 0x3F8, 0x2F8, 0x3E8, 0x2E8,
    0x3F8, 0x3F8, 0x3F8, 0x3F8, 0x3F8, 0x3F8, 0x3F8, 0x3F8};
constexpr std::array<uint8_t, portCount> builtInIrq = {4, 3, 4, 3, 4, 4, 4, 4,
                                                       4, 4, 4, 4, 4, 4, 4, 4};

template <typename T, std::size_t n>
constexpr std::array<T, n> Filled(T value) {
  std::array<T, n> array{};
  array.fill(value);
  return array;
}

struct PortBlock {
  uint16_t baseAddress = 0;  // 0 until the port is first opened
  uint16_t interruptEnableAddress = 0;
  uint16_t interruptIdAddress = 0;
  uint16_t lineControlAddress = 0;
  uint16_t modemControlAddress = 0;
  uint16_t lineStatusAddress = 0;
  uint16_t modemStatusAddress = 0;
  uint16_t irq = 0;

  ByteRing<serialBufferSize> rxBuffer;
  uint16_t rxCount = 0;  // bytes waiting in rxBuffer
  ByteRing<serialBufferSize> txBuffer;
  uint16_t txCount = 0;    // bytes waiting in txBuffer
  uint16_t sentCount = 0;  // bytes given to the UART since the last GetTransmitCounts

  uint8_t lastLineStatus = 0;
  uint8_t lastModemStatus = 0;
  bool ctsFlow = false;
  bool suspended = false;
  bool isOpen = false;
  uint16_t ticksSinceService = 0;
  uint16_t retryTicks = 0;   // ticks until a forced service pass; 0 = none
  uint16_t tickCounter = 0;  // free-running, bounds the drain at open
  // Hidden state: whether the port's IRQ comes, both cleared by the next open. `irqSilent`:
  // a tick found bytes waiting for an empty THR before any interrupt had come.
  bool irqSeen = false;  // an interrupt entry has serviced the port since the open
  bool irqSilent = false;

  int16_t baudCode = 0;
  uint8_t parity = 0;
  uint8_t stopBits = 0;
  uint8_t dataBits = 0;

  // The UART as the open found it.
  uint16_t savedDivisor = 0;
  uint8_t savedIer = 0;
  uint8_t savedLcr = 0;
  uint8_t savedMcr = 0;
};

// An empty vector entry is a valid handler (a bare IRET), so "none saved" needs its own state.
using SavedVector = std::optional<InterruptHandler>;

// The tables' index of a port number (1 to portCount).
constexpr size_t PortIndex(int port) { return size_t(port - 1); }

struct SerialDriver {
  bool initialised = false;
  std::array<uint16_t, portCount> defaultAddress = builtInAddress;  // index: port number - 1
  std::array<uint8_t, portCount> defaultIrq = builtInIrq;
  std::array<int8_t, portCount> portSlot = Filled<int8_t, portCount>(noSlot);

  int8_t activeSlots[slotCount] = {};
  uint8_t activeSlotCount = 0;
  int8_t irqSlots[irqCount][slotCount] = {};  // in the order the ports were opened
  uint8_t irqSlotCount[irqCount] = {};
  SavedVector savedIrqVector[slotCount];

  bool hooksInPlace = false;
  InterruptHandler savedTimerVector = nullptr;      // 1Ch
  InterruptHandler savedTerminateVector = nullptr;  // 20h
  InterruptHandler savedDosVector = nullptr;        // 21h
  uint16_t execNesting = 0;
  bool uninstalled = false;

  uint16_t inService = 0;
  int8_t currentSlot = noSlot;
  bool tickBusy = false;

  PortBlock ports[slotCount];
};

extern SerialDriver serialDriver;

// The driver as the program finds it when loaded: nothing set up, no slot taken. For tests,
// which boot a fresh machine for each case.
void ResetSerialDriver();

// CLI for the life of the object, then the interrupt flag as it was (PUSHF; CLI ... POPF).
class InterruptsOff {
 public:
  InterruptsOff();
  ~InterruptsOff();
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;

 private:
  bool wasEnabled;
};

// Slot assignment, run by every operation that names a port. Gives the port's slot, or a
// result code (BadPortNumber, NoFreeSlot, NoUart).
int16_t AssignSlot(int16_t port, int8_t& slot);
// Slot assignment, then the port must be open (PortNotOpen).
int16_t OpenSlot(int16_t port, int8_t& slot);

// The service pass; runs with interrupts disabled.
void ServicePort(int8_t slot);
// A pass started outside the UART interrupt (timer hook, WritePort); skipped when that slot
// is being serviced already.
void ForcedService(int8_t slot);
// The driver's interrupt entry for each IRQ line.
InterruptHandler IrqEntry(int irq);

void TakeOverVectors();
// Closes the slot's port: its UART as the open found it, and its IRQ masked and its vector put
// back once no other open port uses that line.
void ReleasePort(int8_t slot);
void Uninstall();

// The 8259 pair.
uint8_t IrqVectorNumber(int irq);
void MaskIrq(int irq);
void UnmaskIrq(int irq);
void SignalEndOfInterrupt(int irq);
void SignalMasterEndOfInterrupt();

}  // namespace quillon
