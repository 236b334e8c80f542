// The two 8259s of the AT: the master takes IRQ 0-7 and, on its line 2, the slave with IRQ 8-15.
#include "platform/pc/io_bus.h"
#include "remote/serial/driver_state.h"

namespace quillon {

namespace {

constexpr uint16_t masterCommandPort = 0x20;
constexpr uint16_t masterMaskPort = 0x21;  // OCW1
constexpr uint16_t slaveCommandPort = 0xA0;
constexpr uint16_t slaveMaskPort = 0xA1;
constexpr uint8_t nonSpecificEoi = 0x20;  // OCW2
constexpr int cascadeIrq = 2;
constexpr int firstSlaveIrq = 8;

constexpr uint8_t masterVectorBase = 0x08;
constexpr uint8_t slaveVectorBase = 0x70;

uint16_t MaskPort(int irq) { return irq < firstSlaveIrq ? masterMaskPort : slaveMaskPort; }
uint8_t MaskBit(int irq) { return uint8_t(1 << (irq % firstSlaveIrq)); }

}  // namespace

// IRQ 4 gives vector 0Ch, IRQ 10 gives 70h + 2 = 72h.
uint8_t IrqVectorNumber(int irq) {
  return irq < firstSlaveIrq ? uint8_t(masterVectorBase + irq)
                             : uint8_t(slaveVectorBase + irq - firstSlaveIrq);
}

// The mask register is read back first so that the chip's other lines keep their state. Masking a
// slave IRQ leaves the cascade line open, since other slave IRQs may depend on it.
void MaskIrq(int irq) {
  uint16_t port = MaskPort(irq);
  Out(port, uint8_t(In(port) | MaskBit(irq)));
}

void UnmaskIrq(int irq) {
  uint16_t port = MaskPort(irq);
  Out(port, uint8_t(In(port) & ~MaskBit(irq)));
  if (irq >= firstSlaveIrq) Out(masterMaskPort, uint8_t(In(masterMaskPort) & ~MaskBit(cascadeIrq)));
}

void SignalMasterEndOfInterrupt() { Out(masterCommandPort, nonSpecificEoi); }

void SignalEndOfInterrupt(int irq) {
  // For a slave IRQ both chips hold a line in service, so both need the command.
  if (irq >= firstSlaveIrq) Out(slaveCommandPort, nonSpecificEoi);
  SignalMasterEndOfInterrupt();
}

}  // namespace quillon
