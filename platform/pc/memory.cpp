/*
 * Backs the machine's memory with one mapping of zero pages; each access turns segment and offset
 * into an index into it, and words are made of two byte accesses.
 */
#include "platform/pc/memory.h"

#include "platform/pc/zero_pages.h"

namespace quillon {

namespace {
uint8_t* const memory = static_cast<uint8_t*>(MapZeroPages(memorySize));
}

uint8_t* RealPointer(uint16_t segment, uint16_t offset) {
  return &memory[LinearAddress(segment, offset)];
}

uint8_t PeekByte(uint16_t segment, uint16_t offset) { return *RealPointer(segment, offset); }

void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  *RealPointer(segment, offset) = value;
}

// Words are little-endian; a word at FFFFh wraps within the segment as on the CPU.
uint16_t PeekWord(uint16_t segment, uint16_t offset) {
  // The cast brings offset FFFFh + 1 back to 0: in segment 1000h the high byte comes from 10000h,
  // not 20000h.
  return uint16_t(PeekByte(segment, offset) | PeekByte(segment, uint16_t(offset + 1)) << 8);
}

void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  PokeByte(segment, offset, uint8_t(value));
  PokeByte(segment, uint16_t(offset + 1), uint8_t(value >> 8));
}

void ClearMemory() { ClearZeroPages(memory, memorySize); }

}  // namespace quillon
