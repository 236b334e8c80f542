#pragma once
// The BIOS keyboard buffer (a ring of 16 words in the BIOS data area, scan code high, character
// low) and its service INT 16h. An extended key is stored with character 0.
#include <cstdint>

constexpr uint8_t biosKeyboardInterrupt = 0x16;
constexpr uint8_t keyboardRead = 0x00;   // waits; -> AH scan code, AL character
constexpr uint8_t keyboardCheck = 0x01;  // -> ZF set when empty, else AX = the next key (kept)

// Stores a key as the keyboard interrupt would; false when the buffer is full (the key is lost).
bool PushKey(uint8_t character, uint8_t scanCode);

// Non-blocking forms of the two services, for the host and for tests.
bool KeyWaiting();
bool TakeKey(uint16_t& key);

void BiosKeyboardService(struct Registers& regs);
