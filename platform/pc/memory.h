#pragma once
// The PC's first megabyte: conventional memory, the BIOS data area and text video memory,
// addressed by segment and offset as real mode does.
#include <cstdint>

namespace quillon {

constexpr uint32_t memorySize = 0x100000;

// Linear address of segment:offset, wrapped at 1 MB as on an 8086.
constexpr uint32_t LinearAddress(uint16_t segment, uint16_t offset) {
  return ((uint32_t{segment} << 4) + offset) & (memorySize - 1);
}

uint8_t* RealPointer(uint16_t segment, uint16_t offset);
uint8_t PeekByte(uint16_t segment, uint16_t offset);
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value);
uint16_t PeekWord(uint16_t segment, uint16_t offset);
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value);

// Power-on state: every byte zero.
void ClearMemory();

}  // namespace quillon
