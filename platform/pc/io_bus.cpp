#include "platform/pc/io_bus.h"

#include "platform/pc/cpu.h"

namespace {

struct PortSlot {
  PortDevice* device = nullptr;
  uint16_t base = 0;
};

PortSlot ports[0x10000];

}  // namespace

void MapPorts(uint16_t base, uint16_t count, PortDevice& device) {
  for (uint32_t port = base; port < uint32_t{base} + count && port <= 0xFFFF; ++port)
    ports[port] = PortSlot{&device, base};
}

void UnmapPorts(uint16_t base, uint16_t count) {
  for (uint32_t port = base; port < uint32_t{base} + count && port <= 0xFFFF; ++port)
    ports[port] = PortSlot{};
}

void UnmapAllPorts() {
  for (auto& slot : ports) slot = PortSlot{};
}

// Every IN and OUT is an instruction boundary, so pending interrupts are taken first.
uint8_t In(uint16_t port) {
  SafePoint();
  const PortSlot& slot = ports[port];
  if (slot.device == nullptr) return 0xFF;
  MachineGuard guard;
  return slot.device->Read(uint16_t(port - slot.base));
}

void Out(uint16_t port, uint8_t value) {
  SafePoint();
  const PortSlot& slot = ports[port];
  if (slot.device == nullptr) return;
  MachineGuard guard;
  slot.device->Write(uint16_t(port - slot.base), value);
}
