#pragma once
// The bytes the console's terminal is sent for each CP437 character, in the charset of the
// locale (LC_ALL, LC_CTYPE, LANG): the glyph where the charset has it, an ASCII stand-in where
// it does not. NUL and FFh are blank cells on the adapter.
#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

struct ConsoleCharset {
  char bytes[256][4] = {};
  uint8_t lengths[256] = {};
  // For a charset of single bytes other than ASCII, the way back for typed text: the CP437
  // character each byte from 80h stands for (0: none). Empty for UTF-8 and ASCII.
  std::vector<uint8_t> typed;
};

ConsoleCharset Utf8Charset();
ConsoleCharset AsciiCharset();

// The locale's charset, chosen without changing the program's own locale.
ConsoleCharset LocaleCharset();

inline void AppendCellGlyph(std::string& out, const ConsoleCharset& charset, uint8_t character) {
  out.append(charset.bytes[character], charset.lengths[character]);
}

}  // namespace quillon
