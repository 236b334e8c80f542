#pragma once
// Code page 437, the PC's character set, against Unicode: the glyphs the adapter's character
// generator draws (control codes as their graphic forms) and the way back for typed text.
#include <cstdint>
#include <string>

#include "quillon/code_page.h"

namespace quillon {

// The Unicode character the adapter shows for a CP437 byte.
char32_t Cp437Glyph(uint8_t character);

// A printable ASCII character that stands for the glyph where a charset lacks it.
char Cp437StandIn(uint8_t character);

void AppendUtf8(std::string& out, char32_t codePoint);

// The CP437 byte for a typed character from 80h up; false when the code page lacks it.
bool Cp437FromUnicode(char32_t codePoint, uint8_t& character);

}  // namespace quillon
