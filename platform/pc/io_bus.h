#pragma once
// The I/O bus: IN and OUT by port number. A device claims a range of ports; a port no device
// claims reads FFh (the floating data bus) and ignores writes.
#include <cstdint>

#include "platform/pc/cpu.h"

namespace quillon {

class PortDevice {
 public:
  virtual uint8_t Read(uint16_t offset) QUILLON_REQUIRES(machineLock) = 0;
  virtual void Write(uint16_t offset, uint8_t value) QUILLON_REQUIRES(machineLock) = 0;

 protected:
  ~PortDevice() = default;
};

// Offsets passed to the device are relative to base. A device is called with the machine lock
// held.
void MapPorts(uint16_t base, uint16_t count, PortDevice& device);
void UnmapPorts(uint16_t base, uint16_t count);
void UnmapAllPorts();

uint8_t In(uint16_t port) QUILLON_EXCLUDES(machineLock);
void Out(uint16_t port, uint8_t value) QUILLON_EXCLUDES(machineLock);

}  // namespace quillon
