#pragma once
// A caller whose terminal speaks UTF-8 rather than code page 437: bytes 80h-FFh leave as the
// UTF-8 forms of the characters they stand for, and typed UTF-8 comes back as code page 437.
// 00h-7Fh pass both ways as they are (the caller's terminal acts on the control codes, and
// escape sequences are ASCII), so a typed character the code page lacks becomes "?", as does
// a malformed sequence.
#include "platform/host/wire/line_filter.h"

namespace quillon {

class Utf8Caller : public LineFilter {
 public:
  void Arrived(std::string_view bytes, std::string& toUart, std::string& toLine) override;
  void Leaving(std::string_view bytes, std::string& toLine) override;

 private:
  void Decoded(char32_t codePoint, std::string& toUart);

  char32_t partial = 0;   // the bits of a sequence so far
  int needed = 0;         // continuation bytes still to come
  char32_t smallest = 0;  // the least code point a sequence of this length may hold
};

}  // namespace quillon
