#pragma once
// The colour adapter's status register (3DAh). Bit 0 (display inactive) and bit 3 (vertical
// retrace) alternate on every read, so a program waiting for a retrace edge never waits long.
#include <cstdint>

#include "platform/pc/io_bus.h"

namespace quillon {

constexpr uint16_t cgaStatusPort = 0x3DA;
constexpr uint8_t cgaDisplayInactive = 0x01;
constexpr uint8_t cgaVerticalRetrace = 0x08;

class CgaStatus : public PortDevice {
 public:
  void Reset() { retrace = false; }
  uint8_t Read(uint16_t) override QUILLON_REQUIRES(machineLock) {
    retrace = !retrace;
    return retrace ? cgaDisplayInactive | cgaVerticalRetrace : 0;
  }
  void Write(uint16_t, uint8_t) override QUILLON_REQUIRES(machineLock) {}

 private:
  bool retrace = false;
};

extern CgaStatus cgaStatus;

}  // namespace quillon
