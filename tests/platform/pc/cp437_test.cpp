// CP437 text for programs outside the PC: its characters as the screen shows them, its control
// bytes as blanks.
#include "platform/pc/cp437.h"

#include <gtest/gtest.h>

namespace quillon {

namespace {

TEST(Cp437Test, TextAsUtf8KeepsNoControlByte) {
  const struct {
    std::string cp437, utf8;
  } cases[] = {
      {"Plain ASCII ~", "Plain ASCII ~"},
      {"Z\x81rich \xAB", "Z\u00fcrich \u00bd"},
      {"\xB0\xDB\xFE\xFF", "\u2591\u2588\u25a0\u00a0"},
      // A clear screen, a bell, a line break and a rubout move nothing outside either.
      {"a\x1b[2J\x07\r\nb\x7f", "a [2J   b "},
      {std::string("\0x", 2), " x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cp437);
    EXPECT_EQ(Utf8FromCp437(c.cp437), c.utf8);
  }
  // Every byte from 80h up becomes a character that comes back as itself.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string one(1, char(byte));
    EXPECT_EQ(Cp437FromUtf8(Utf8FromCp437(one)), one) << byte;
  }
}

}  // namespace

}  // namespace quillon
