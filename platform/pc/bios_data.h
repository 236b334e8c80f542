#pragma once
// The BIOS data area at 0040:0000 (linear 0:0400) and what the BIOS stores there at power-on.
#include <cstdint>

namespace quillon {

constexpr uint16_t biosDataSegment = 0x0040;

// Offsets within the BIOS data segment.
constexpr uint16_t comAddressTable = 0x00;  // four words: COM1-COM4 base ports
constexpr uint16_t equipmentWord = 0x10;    // bits 4-5: initial video mode (11b = monochrome)
constexpr uint16_t keyboardHead = 0x1A;     // offset of the oldest key in the buffer
constexpr uint16_t keyboardTail = 0x1C;     // offset where the next key is stored
constexpr uint16_t keyboardBufferStart = 0x1E;
constexpr uint16_t keyboardBufferEnd = 0x3E;  // 16 words; one stays free, so 15 keys fit
constexpr uint16_t videoMode = 0x49;
constexpr uint16_t screenColumnsWord = 0x4A;
constexpr uint16_t videoPageSize = 0x4C;
constexpr uint16_t videoPageStart = 0x4E;
constexpr uint16_t cursorPositions = 0x50;  // eight words, one per page: row high, column low
constexpr uint16_t cursorShape = 0x60;      // start scan line high, end scan line low
constexpr uint16_t activeVideoPage = 0x62;
constexpr uint16_t crtControllerBase = 0x63;
constexpr uint16_t screenRowsLess1 = 0x84;

constexpr uint16_t comBaseAddresses[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};

// Equipment word of this machine: a floppy, 80x25 colour, four serial ports.
constexpr uint16_t equipmentVideoMask = 0x0030;
constexpr uint16_t equipmentMonochrome = 0x0030;
constexpr uint16_t equipmentColour80 = 0x0020;
constexpr uint16_t equipmentSerialPorts4 = 0x0800;
constexpr uint16_t equipmentFloppy = 0x0001;

void ResetBiosData();

}  // namespace quillon
