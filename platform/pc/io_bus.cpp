#include "platform/pc/io_bus.h"

#include "platform/pc/cpu.h"
#include "platform/pc/zero_pages.h"

namespace quillon {

namespace {

struct PortSlot {
  PortDevice* device = nullptr;
  uint16_t base = 0;
};

constexpr size_t portCount = 0x10000;
// A handful of devices in a 64K port space: only the pages of their slots are ever touched.
PortSlot* const ports = static_cast<PortSlot*>(MapZeroPages(portCount * sizeof(PortSlot)));

}  // namespace

void MapPorts(uint16_t base, uint16_t count, PortDevice& device) {
  for (uint32_t port = base; port < uint32_t{base} + count && port <= 0xFFFF; ++port)
    ports[port] = PortSlot{&device, base};
}

void UnmapPorts(uint16_t base, uint16_t count) {
  for (uint32_t port = base; port < uint32_t{base} + count && port <= 0xFFFF; ++port)
    ports[port] = PortSlot{};
}

void UnmapAllPorts() { ClearZeroPages(ports, portCount * sizeof(PortSlot)); }

// IN and OUT are instructions: pending interrupts are taken at the boundaries before and after
// them, so a request the access itself lets through (an unmask, an EOI) is taken at once.
uint8_t In(uint16_t port) {
  SafePoint();
  const PortSlot& slot = ports[port];
  uint8_t value = 0xFF;
  if (slot.device != nullptr) {
    MachineGuard guard;
    value = slot.device->Read(uint16_t(port - slot.base));
  }
  SafePoint();
  return value;
}

void Out(uint16_t port, uint8_t value) {
  SafePoint();
  const PortSlot& slot = ports[port];
  if (slot.device != nullptr) {
    MachineGuard guard;
    slot.device->Write(uint16_t(port - slot.base), value);
  }
  SafePoint();
}

}  // namespace quillon
