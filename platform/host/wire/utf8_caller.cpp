#include "platform/host/wire/utf8_caller.h"

#include "platform/pc/cp437.h"

namespace quillon {

namespace {

constexpr char unknown = '?';
constexpr char32_t largestCodePoint = 0x10FFFF;

bool Continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

void Utf8Caller::Decoded(char32_t codePoint, std::string& toUart) {
  uint8_t character = 0;
  if (codePoint < 0x80) toUart += char(codePoint);
  else if (Cp437FromUnicode(codePoint, character)) toUart += char(character);
  else toUart += unknown;
}

void Utf8Caller::Arrived(std::string_view bytes, std::string& toUart, std::string& toLine) {
  (void)toLine;
  for (char c : bytes) {
    const uint8_t byte = uint8_t(c);
    if (needed > 0) {
      if (Continuation(byte)) {
        partial = partial << 6 | (byte & 0x3F);
        if (--needed == 0) {
          // Overlong forms, surrogates and values past the last code point become "?". C0 80 gives
          // 0, below the smallest of 80h, and fails; E2 82 AC builds 2, 82h, then 20ACh, and
          // passes.
          const bool valid = partial >= smallest && partial <= largestCodePoint &&
                             !(partial >= 0xD800 && partial <= 0xDFFF);
          Decoded(valid ? partial : U'?', toUart);
        }
        continue;
      }
      // A sequence cut short: it stands for one unknown character, and this byte starts anew.
      needed = 0;
      toUart += unknown;
    }
    if (byte < 0x80) {
      toUart += c;
    } else if ((byte & 0xE0) == 0xC0) {
      partial = byte & 0x1F, needed = 1, smallest = 0x80;
    } else if ((byte & 0xF0) == 0xE0) {
      partial = byte & 0x0F, needed = 2, smallest = 0x800;
    } else if ((byte & 0xF8) == 0xF0) {
      partial = byte & 0x07, needed = 3, smallest = 0x10000;
    } else {
      toUart += unknown;  // a stray continuation byte, or one no UTF-8 holds
    }
  }
}

void Utf8Caller::Leaving(std::string_view bytes, std::string& toLine) {
  for (char c : bytes) {
    const uint8_t byte = uint8_t(c);
    if (byte < 0x80) toLine += c;
    else AppendUtf8(toLine, Cp437Glyph(byte));
  }
}

}  // namespace quillon
