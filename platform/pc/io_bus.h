#pragma once
// The I/O bus: IN and OUT by port number. A device claims a range of ports; a port no device
// claims reads FFh (the floating data bus) and ignores writes.
#include <cstdint>

namespace quillon {

class PortDevice {
 public:
  virtual uint8_t Read(uint16_t offset) = 0;
  virtual void Write(uint16_t offset, uint8_t value) = 0;

 protected:
  ~PortDevice() = default;
};

// Offsets passed to the device are relative to base.
void MapPorts(uint16_t base, uint16_t count, PortDevice& device);
void UnmapPorts(uint16_t base, uint16_t count);
void UnmapAllPorts();

uint8_t In(uint16_t port);
void Out(uint16_t port, uint8_t value);

}  // namespace quillon
