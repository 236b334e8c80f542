#pragma once
// Control bytes that act on a window's cursor or screen.
#include <cstdint>

namespace quillon {

constexpr uint8_t bellCharacter = 0x07;
constexpr uint8_t backspace = 0x08;
constexpr uint8_t horizontalTab = 0x09;
constexpr uint8_t lineFeed = 0x0A;
constexpr uint8_t formFeed = 0x0C;
constexpr uint8_t carriageReturn = 0x0D;
constexpr uint8_t escape = 0x1B;
constexpr uint8_t rubout = 0x7F;  // DEL: what most terminals send for Backspace

}  // namespace quillon
