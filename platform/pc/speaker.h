#pragma once
// Port 61h, the system control port B: bit 0 gates timer channel 2, bit 1 passes its output
// to the speaker. A tone is heard as a bell on the host.
#include <cstdint>

#include "platform/pc/io_bus.h"

namespace quillon {

constexpr uint16_t speakerPort = 0x61;
constexpr uint8_t speakerGate = 0x01;
constexpr uint8_t speakerData = 0x02;
constexpr uint8_t refreshToggle = 0x10;  // flips on every read, as the DRAM refresh bit does

class SpeakerPort : public PortDevice {
 public:
  void Reset();
  uint8_t Read(uint16_t offset) override QUILLON_REQUIRES(machineLock);
  void Write(uint16_t offset, uint8_t value) override QUILLON_REQUIRES(machineLock);

 private:
  uint8_t control = 0;
  bool refresh = false;
  long long lastBellMs = -1000000;
};

extern SpeakerPort speaker;

}  // namespace quillon
