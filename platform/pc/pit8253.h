#pragma once
// The 8253 programmable interval timer at ports 40h-43h, as far as the PC uses it: channel 0
// drives the timer tick, channel 2 the speaker. Counting itself is not modelled; a channel
// keeps its mode and reload value.
#include <cstdint>

#include "platform/pc/io_bus.h"

namespace quillon {

constexpr uint16_t pitBase = 0x40;
constexpr uint16_t pitChannel0 = 0;  // offsets from pitBase
constexpr uint16_t pitChannel2 = 2;
constexpr uint16_t pitCommand = 3;

// Command byte fields.
constexpr uint8_t pitSelectShift = 6;
constexpr int pitSelectReadBack = 3;
constexpr uint8_t pitAccessMask = 0x30;
constexpr uint8_t pitAccessLatch = 0x00;
constexpr uint8_t pitAccessLow = 0x10;
constexpr uint8_t pitAccessHigh = 0x20;
constexpr uint8_t pitAccessLowHigh = 0x30;
constexpr uint8_t pitModeMask = 0x0E;
constexpr uint8_t pitModeShift = 1;
constexpr uint8_t pitModeSquareWave = 3;

struct PitChannel {
  uint8_t mode = pitModeSquareWave;
  uint8_t access = pitAccessLowHigh;
  uint16_t reload = 0;    // 0 counts as 65536
  bool highNext = false;  // low/high access: the next byte is the high one
};

class Pit8253 : public PortDevice {
 public:
  void Reset() QUILLON_REQUIRES(machineLock);
  uint8_t Read(uint16_t offset) override QUILLON_REQUIRES(machineLock);
  void Write(uint16_t offset, uint8_t value) override QUILLON_REQUIRES(machineLock);
  const PitChannel& Channel(int number) const QUILLON_REQUIRES(machineLock) {
    return channels[number];
  }

 private:
  PitChannel channels[3] QUILLON_GUARDED_BY(machineLock);
};

extern Pit8253 pit;

}  // namespace quillon
