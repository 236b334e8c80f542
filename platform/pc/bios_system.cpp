#include "platform/pc/bios_system.h"

#include "platform/pc/cpu.h"
#include "platform/pc/memory.h"

namespace quillon {

void BiosSystemService(Registers& regs) {
  switch (High(regs.ax)) {
    case systemConfiguration:
      regs.bx = configurationTableOffset;
      regs.esBx = reinterpret_cast<const char*>(RealPointer(romSegment, configurationTableOffset));
      SetHigh(regs.ax, 0);
      regs.carry = false;
      break;
    case systemWait:
      // CX is the high word: 000Fh and 4240h make F4240h, or one second.
      IdleWait(std::chrono::microseconds(uint32_t{regs.cx} << 16 | regs.dx));
      regs.carry = false;
      break;
    default:
      SetHigh(regs.ax, functionNotSupported);
      regs.carry = true;
      break;
  }
}

void ResetBiosSystem() {
  // Offsets count from the table's start, so configFeatures lands at E6FAh.
  auto poke = [](uint16_t offset, uint8_t value) {
    PokeByte(romSegment, uint16_t(configurationTableOffset + offset), value);
  };
  PokeWord(romSegment, configurationTableOffset + configLength, configTableLength);
  poke(configModel, atModel);
  poke(configSubmodel, atSubmodel);
  poke(configRevision, 0);
  poke(configFeatures, featureSecondPic | featureRealTimeClock);
}

}  // namespace quillon
