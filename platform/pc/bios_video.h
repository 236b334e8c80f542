#pragma once
// BIOS video services (INT 10h) of a VGA in 80 x 25 colour text mode.
#include <cstdint>

namespace quillon {

constexpr uint8_t biosVideoInterrupt = 0x10;

// AH values.
constexpr uint8_t videoSetCursorShape = 0x01;  // CH start scan line (bit 5: cursor off), CL end
constexpr uint8_t videoSetCursor = 0x02;       // BH page, DH row, DL column
constexpr uint8_t videoGetCursor = 0x03;       // BH page -> DH row, DL column
constexpr uint8_t videoScrollUp = 0x06;        // AL lines (0 = blank), BH attribute, CX..DX corners
constexpr uint8_t videoTeletype = 0x0E;        // AL character
constexpr uint8_t videoGetMode = 0x0F;         // -> AL mode, AH columns, BH page
constexpr uint8_t videoAlternateSelect = 0x12;  // BL 10h: EGA information
constexpr uint8_t egaInformation = 0x10;

constexpr uint16_t cursorUnderline = 0x0607;
constexpr uint16_t cursorOff = 0x2000;

void BiosVideoService(struct Registers& regs);

}  // namespace quillon
