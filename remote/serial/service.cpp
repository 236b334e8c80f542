// The service pass that moves bytes between a UART and its rings, and the interrupt entries
// that run it.
#include <utility>

#include "platform/pc/io_bus.h"
#include "remote/serial/driver_state.h"
#include "remote/serial/uart_registers.h"

namespace quillon {

namespace {

void ServiceIrq(int irq) {
  const SerialDriver& driver = serialDriver;
  for (int i = 0; i < driver.irqSlotCount[irq]; ++i) {
    const int8_t slot = driver.irqSlots[irq][i];
    // Marked here and not in ServicePort, which ForcedService also runs without any interrupt
    // having come.
    serialDriver.ports[slot].irqSeen = true;
    ServicePort(slot);
  }
  // Sent once, after every slot on the line has been serviced.
  SignalEndOfInterrupt(irq);
}

// A handler is not told which IRQ called it, so each IRQ gets its own instance: entry 4 of the
// table runs ServiceIrq(4).
template <int irq>
void IrqHandler(Registers&) {
  ServiceIrq(irq);
}

template <std::size_t... irq>
constexpr std::array<InterruptHandler, irqCount> MakeIrqEntries(std::index_sequence<irq...>) {
  return {IrqHandler<int(irq)>...};
}

constexpr std::array<InterruptHandler, irqCount> irqEntries =
    MakeIrqEntries(std::make_index_sequence<irqCount>());

// The caller must have seen a queued byte and an empty transmitter. With CTS low the byte stays
// queued and a retry is requested through retryTicks.
void Transmit(PortBlock& block) {
  if (block.ctsFlow && !(block.lastModemStatus & msrCts)) {
    block.retryTicks = 1;
    return;
  }
  uint8_t byte = block.txBuffer.Take();
  --block.txCount;
  Out(block.baseAddress, byte);
  ++block.sentCount;
}

void Receive(PortBlock& block) {
  // Read even when the ring is full, since only the read clears the data-ready condition. The new
  // byte is then dropped and the older ones stay.
  uint8_t byte = In(block.baseAddress);
  if (block.rxCount == serialBufferSize) return;
  block.rxBuffer.Store(byte);
  ++block.rxCount;
}

}  // namespace

InterruptHandler IrqEntry(int irq) { return irqEntries[size_t(irq)]; }

void ServicePort(int8_t slot) {
  SerialDriver& driver = serialDriver;
  PortBlock& block = driver.ports[slot];
  // A pass can interrupt another slot's pass, so the outer slot is put back at the end.
  int8_t interruptedSlot = std::exchange(driver.currentSlot, slot);
  ++driver.inService;
  block.ticksSinceService = 0;
  // A closed port's UART is the BBS's again, whatever is left in the rings.
  if (!block.suspended && block.baseAddress != 0 && block.isOpen) {
    uint8_t interruptId = 0;
    // The body runs at least once, so a forced pass can send with no interrupt pending. It repeats
    // until the UART reports none, because a line left high would give the PIC no new edge.
    do {
      block.lastModemStatus = In(block.modemStatusAddress);
      block.lastLineStatus = In(block.lineStatusAddress);
      if ((block.lastLineStatus & lsrThrEmpty) && block.txCount != 0) Transmit(block);
      if (block.lastLineStatus & lsrDataReady) Receive(block);
      interruptId = In(block.interruptIdAddress);
    } while (!(interruptId & iirNoInterrupt));
  }
  --driver.inService;
  driver.currentSlot = interruptedSlot;
}

void ForcedService(int8_t slot) {
  InterruptsOff off;
  // A pass already running for this slot must not be entered again halfway through.
  if (serialDriver.inService != 0 && serialDriver.currentSlot == slot) return;
  ServicePort(slot);
}

}  // namespace quillon
