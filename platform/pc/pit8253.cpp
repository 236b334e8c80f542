#include "platform/pc/pit8253.h"

Pit8253 pit;

void Pit8253::Reset() {
  for (auto& channel : channels) channel = PitChannel{};
}

uint8_t Pit8253::Read(uint16_t offset) {
  if (offset == pitCommand) return 0xFF;
  PitChannel& channel = channels[offset];
  // Without a running count the latched value is the reload value.
  if (channel.access == pitAccessHigh) return uint8_t(channel.reload >> 8);
  if (channel.access == pitAccessLowHigh && channel.highNext) {
    channel.highNext = false;
    return uint8_t(channel.reload >> 8);
  }
  if (channel.access == pitAccessLowHigh) channel.highNext = true;
  return uint8_t(channel.reload);
}

void Pit8253::Write(uint16_t offset, uint8_t value) {
  if (offset == pitCommand) {
    int select = value >> pitSelectShift;
    if (select == 3) return;  // read-back exists only on the 8254
    PitChannel& channel = channels[select];
    uint8_t access = value & pitAccessMask;
    if (access == pitAccessLatch) return;
    channel.access = access;
    channel.mode = uint8_t((value & pitModeMask) >> pitModeShift);
    channel.highNext = false;
    return;
  }
  PitChannel& channel = channels[offset];
  switch (channel.access) {
    case pitAccessLow: channel.reload = uint16_t((channel.reload & 0xFF00) | value); break;
    case pitAccessHigh: channel.reload = uint16_t((channel.reload & 0x00FF) | value << 8); break;
    default:
      if (channel.highNext) channel.reload = uint16_t((channel.reload & 0x00FF) | value << 8);
      else channel.reload = uint16_t((channel.reload & 0xFF00) | value);
      channel.highNext = !channel.highNext;
  }
}
