#pragma once
// The BIOS keyboard buffer (a ring of 16 words in the BIOS data area, scan code high, character
// low) and its service INT 16h. An extended key is stored with character 0.
//
// Before it sits the keyboard's own queue: keys typed faster than the program reads them (a
// terminal's paste) wait there and go into the buffer as it empties, in the order typed.
#include <cstddef>
#include <cstdint>

#include "platform/pc/cpu.h"

namespace quillon {

constexpr uint8_t biosKeyboardInterrupt = 0x16;
constexpr uint8_t keyboardRead = 0x00;   // waits; -> AH scan code, AL character
constexpr uint8_t keyboardCheck = 0x01;  // -> ZF set when empty, else AX = the next key (kept)

// Scan codes of the extended keys a keyboard sends.
constexpr uint8_t scanF1 = 0x3B;  // F1..F10 are 3Bh..44h
constexpr uint8_t scanHome = 0x47;
constexpr uint8_t scanUp = 0x48;
constexpr uint8_t scanPageUp = 0x49;
constexpr uint8_t scanLeft = 0x4B;
constexpr uint8_t scanRight = 0x4D;
constexpr uint8_t scanEnd = 0x4F;
constexpr uint8_t scanDown = 0x50;
constexpr uint8_t scanPageDown = 0x51;
constexpr uint8_t scanInsert = 0x52;
constexpr uint8_t scanDelete = 0x53;
constexpr uint8_t scanAlt1 = 0x78;  // Alt-1..Alt-9, Alt-0 are 78h..81h

// Keys the keyboard's queue holds beyond the buffer's 15.
constexpr size_t keyQueueCapacity = 4096;

// Stores a key as the keyboard interrupt would; false when the buffer is full (the key is lost).
bool PushKey(uint8_t character, uint8_t scanCode) QUILLON_EXCLUDES(machineLock);
// A key typed: into the buffer, or after the keys waiting in the queue when the buffer is
// full; false only when the queue is full too (the key is lost).
bool TypeKey(uint8_t character, uint8_t scanCode) QUILLON_EXCLUDES(machineLock);
// Empties the queue (power-on; machine lock held).
void ResetKeyQueue() QUILLON_REQUIRES(machineLock);

// Non-blocking forms of the two services, for the host and for tests.
bool KeyWaiting() QUILLON_EXCLUDES(machineLock);
bool TakeKey(uint16_t& key) QUILLON_EXCLUDES(machineLock);

void BiosKeyboardService(struct Registers& regs);

}  // namespace quillon
