#include "platform/pc/pit8253.h"

namespace quillon {

Pit8253 pit;

namespace {
// Which byte of the count the next data-port access reaches; low/high access alternates.
bool TakeHighByte(PitChannel& channel) {
  if (channel.access != pitAccessLowHigh) return channel.access == pitAccessHigh;
  channel.highNext = !channel.highNext;
  return !channel.highNext;
}
}  // namespace

void Pit8253::Reset() {
  for (auto& channel : channels) channel = PitChannel{};
}

uint8_t Pit8253::Read(uint16_t offset) {
  if (offset == pitCommand) return 0xFF;
  PitChannel& channel = channels[offset];
  // Without a running count the latched value is the reload value.
  return TakeHighByte(channel) ? uint8_t(channel.reload >> 8) : uint8_t(channel.reload);
}

void Pit8253::Write(uint16_t offset, uint8_t value) {
  if (offset == pitCommand) {
    int select = value >> pitSelectShift;
    if (select == pitSelectReadBack) return;  // read-back exists only on the 8254
    PitChannel& channel = channels[select];
    uint8_t access = value & pitAccessMask;
    if (access == pitAccessLatch) return;
    channel.access = access;
    channel.mode = uint8_t((value & pitModeMask) >> pitModeShift);
    channel.highNext = false;
    return;
  }
  PitChannel& channel = channels[offset];
  if (TakeHighByte(channel)) channel.reload = uint16_t((channel.reload & 0x00FF) | value << 8);
  else channel.reload = uint16_t((channel.reload & 0xFF00) | value);
}

}  // namespace quillon
