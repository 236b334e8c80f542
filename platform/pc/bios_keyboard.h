#pragma once
// The BIOS keyboard buffer (a ring of 16 words in the BIOS data area, scan code high, character
// low) and its service INT 16h. An extended key is stored with character 0.
//
// Before it sits the keyboard's own queue: keys typed faster than the program reads them (a
// terminal's paste) wait there and go into the buffer as it empties, in the order typed.
#include <cstddef>
#include <cstdint>

constexpr uint8_t biosKeyboardInterrupt = 0x16;
constexpr uint8_t keyboardRead = 0x00;   // waits; -> AH scan code, AL character
constexpr uint8_t keyboardCheck = 0x01;  // -> ZF set when empty, else AX = the next key (kept)

// Keys the keyboard's queue holds beyond the buffer's 15.
constexpr size_t keyQueueCapacity = 4096;

// Stores a key as the keyboard interrupt would; false when the buffer is full (the key is lost).
bool PushKey(uint8_t character, uint8_t scanCode);
// A key typed: into the buffer, or after the keys waiting in the queue when the buffer is
// full; false only when the queue is full too (the key is lost).
bool TypeKey(uint8_t character, uint8_t scanCode);
// Empties the queue (power-on).
void ResetKeyQueue();

// Non-blocking forms of the two services, for the host and for tests.
bool KeyWaiting();
bool TakeKey(uint16_t& key);

void BiosKeyboardService(struct Registers& regs);
