#pragma once
// The console terminal's key bytes turned into BIOS keys (character and scan code, 00h and
// the scan code for an extended key), as a pure state machine: bytes in, keys out, and a lone
// ESC settled only when the terminal has sent nothing more for a short while.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/bios_keyboard.h"

namespace quillon {

struct BiosKey {
  uint8_t character;
  uint8_t scanCode;
  bool operator==(const BiosKey&) const = default;
};

// How long a lone ESC waits for the rest of a sequence before it counts as the Esc key.
constexpr int escapeWaitMs = 75;

struct KeySequence {
  std::string bytes;  // starts with ESC
  BiosKey key;
};

struct KeyDecoder {
  std::vector<KeySequence> sequences;
  std::string pending;  // the start of a sequence or of a UTF-8 character
  // A terminal in a charset of single bytes (not UTF-8, not ASCII): the CP437 character each
  // byte from 80h stands for, 0 for none. Empty: bytes from 80h are taken as UTF-8.
  std::vector<uint8_t> highBytes;
};

// A decoder that knows the xterm, vt100 and Linux console forms of the extended keys.
KeyDecoder MakeKeyDecoder();

// A terminal's own string for a key (from terminfo); it replaces a built-in one that is equal.
void AddKeySequence(KeyDecoder& decoder, std::string_view bytes, BiosKey key);

void DecodeKeyBytes(KeyDecoder& decoder, std::string_view bytes, std::vector<BiosKey>& keys);

// True when bytes wait for more: call EndKeyWait once escapeWaitMs pass without any.
bool KeyWaitPending(const KeyDecoder& decoder);
void EndKeyWait(KeyDecoder& decoder, std::vector<BiosKey>& keys);

// The BIOS key for a plain byte as the US keyboard produces it.
BiosKey PlainKey(uint8_t character);

}  // namespace quillon
