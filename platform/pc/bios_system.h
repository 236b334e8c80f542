#pragma once
// The AT BIOS's system services (INT 15h), as far as programs ask them of this machine.
//
// AH=C0h, the system configuration: carry clear, AH 0, and the configuration table at
// F000:E6F5 (BX its offset, `esBx` a pointer to it):
//   +0 word  length of what follows (8)
//   +2 byte  model (FCh: AT)          +3 byte  submodel (01h: AT, not a PS/2)
//   +4 byte  BIOS revision            +5 byte  feature byte 1 (second 8259, real-time clock)
//   +6..+9   feature bytes 2-5 (0)
// AH=86h, wait: CX:DX microseconds pass, interrupts being taken; carry clear.
// Any other function: carry set, AH 86h (not supported).
#include <cstdint>

namespace quillon {

constexpr uint8_t biosSystemInterrupt = 0x15;
constexpr uint8_t systemWait = 0x86;
constexpr uint8_t systemConfiguration = 0xC0;
constexpr uint8_t functionNotSupported = 0x86;  // AH when carry is set

constexpr uint16_t romSegment = 0xF000;
constexpr uint16_t configurationTableOffset = 0xE6F5;
constexpr uint8_t atModel = 0xFC;
constexpr uint8_t atSubmodel = 0x01;
constexpr uint8_t featureSecondPic = 0x40;
constexpr uint8_t featureRealTimeClock = 0x20;

// Configuration table offsets.
constexpr uint16_t configLength = 0;
constexpr uint16_t configModel = 2;
constexpr uint16_t configSubmodel = 3;
constexpr uint16_t configRevision = 4;
constexpr uint16_t configFeatures = 5;
constexpr uint16_t configTableLength = 8;  // the length word's value

void BiosSystemService(struct Registers& regs);

// The ROM's table, written at power-on.
void ResetBiosSystem();

}  // namespace quillon
