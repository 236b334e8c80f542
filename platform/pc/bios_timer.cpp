#include "platform/pc/bios_timer.h"

#include <ctime>

#include "platform/pc/bios_data.h"
#include "platform/pc/cpu.h"
#include "platform/pc/io_bus.h"
#include "platform/pc/memory.h"
#include "platform/pc/pic8259.h"

namespace quillon {

namespace {

uint32_t TickCount() {
  return PeekWord(biosDataSegment, biosTickCount) |
         uint32_t{PeekWord(biosDataSegment, biosTickCount + 2)} << 16;
}

void SetTickCount(uint32_t count) {
  PokeWord(biosDataSegment, biosTickCount, uint16_t(count));
  PokeWord(biosDataSegment, biosTickCount + 2, uint16_t(count >> 16));
}

}  // namespace

void BiosTimerService(Registers& regs) {
  uint32_t count = TickCount() + 1;
  // The count runs from 0 to 1800AFh; the next tick makes it 0 and sets the flag.
  if (count >= ticksPerDay) {
    count = 0;
    PokeByte(biosDataSegment, biosMidnightFlag, 1);
  }
  SetTickCount(count);
  Interrupt(userTickInterrupt, regs);
  Out(masterPicBase + picCommand, nonSpecificEoi);
}

void BiosUserTick(Registers&) {}

void ResetBiosTickCount() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  uint32_t seconds = uint32_t(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
  // The product needs 64 bits late in the day. Noon, 43200 seconds, gives C0058h, half of
  // ticksPerDay.
  SetTickCount(uint32_t(uint64_t{seconds} * ticksPerDay / 86400));
  PokeByte(biosDataSegment, biosMidnightFlag, 0);
}

}  // namespace quillon
