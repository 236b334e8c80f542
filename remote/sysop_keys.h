#pragma once
// The sysop's hot keys at a prompt: extended keys of the local keyboard, never bytes from the
// caller's line, so a caller can never reach them.
#include <cstdint>
#include <string>

// BIOS scan codes of the extended keys the door answers.
constexpr uint8_t scanF3 = 0x3D;    // printer switch
constexpr uint8_t scanF4 = 0x3E;    // page bell
constexpr uint8_t scanF5 = 0x3F;    // shell to DOS
constexpr uint8_t scanF7 = 0x41;    // caller alarm
constexpr uint8_t scanF8 = 0x42;    // back to the BBS
constexpr uint8_t scanF10 = 0x44;   // chat
constexpr uint8_t scanAltX = 0x2D;  // exit to DOS after the call
constexpr uint8_t scanAltN = 0x31;  // sysop next

// A key of the local keyboard that is an extended key: a zero byte and the scan code.
bool IsExtendedKey(const std::string& key);
uint8_t ScanCode(const std::string& key);

// Carries out an extended key of the local keyboard; `deadline` is the prompt's keyboard
// deadline. Keys without a meaning here do nothing.
void HandleSysopKey(const std::string& key, float& deadline);
