#include "platform/host/console/console_charset.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/pc/cp437.h"

namespace quillon {

namespace {

bool BlankCell(int character) { return character == 0x00 || character == 0xFF; }

void Set(ConsoleCharset& charset, int character, const char* bytes, size_t length) {
  std::memcpy(charset.bytes[character], bytes, length);
  charset.lengths[character] = uint8_t(length);
}

// The glyphs that the locale's charset has, in its bytes, the rest as stand-ins; and for a
// charset of single bytes, what the bytes typed from 80h stand for.
ConsoleCharset FromLocale(locale_t locale) {
  ConsoleCharset charset = AsciiCharset();
  locale_t previous = uselocale(locale);
  for (int character = 0; character < 256; ++character) {
    if (BlankCell(character)) continue;
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    size_t length = std::wcrtomb(bytes, wchar_t(Cp437Glyph(uint8_t(character))), &state);
    if (length != size_t(-1) && length <= sizeof charset.bytes[0])
      Set(charset, character, bytes, length);
  }
  if (MB_CUR_MAX == 1) {
    charset.typed.assign(0x80, 0);
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      char typed = char(byte);
      wchar_t codePoint;
      std::mbstate_t state{};
      if (std::mbrtowc(&codePoint, &typed, 1, &state) == 1)
        Cp437FromUnicode(char32_t(codePoint), charset.typed[size_t(byte - 0x80)]);
    }
  }
  uselocale(previous);
  return charset;
}

bool NamesUtf8(std::string name) {
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
}

// The locale the environment names for characters, as setlocale would find it.
std::string LocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (const char* value = std::getenv(variable); value && *value) return value;
  return "C";
}

}  // namespace

ConsoleCharset Utf8Charset() {
  ConsoleCharset charset;
  for (int character = 0; character < 256; ++character) {
    std::string bytes;
    AppendUtf8(bytes, BlankCell(character) ? U' ' : Cp437Glyph(uint8_t(character)));
    Set(charset, character, bytes.data(), bytes.size());
  }
  return charset;
}

ConsoleCharset AsciiCharset() {
  ConsoleCharset charset;
  for (int character = 0; character < 256; ++character) {
    char standIn = BlankCell(character) ? ' ' : Cp437StandIn(uint8_t(character));
    Set(charset, character, &standIn, 1);
  }
  return charset;
}

ConsoleCharset LocaleCharset() {
  // The program itself keeps the C locale: DOS upper-cases its own way.
  locale_t locale = newlocale(LC_CTYPE_MASK, "", locale_t(0));
  if (locale == locale_t(0)) {
    // A locale that is named but not installed: its name still tells what the terminal takes.
    return NamesUtf8(LocaleName()) ? Utf8Charset() : AsciiCharset();
  }
  const char* codeset = nl_langinfo_l(CODESET, locale);
  ConsoleCharset charset = std::strcmp(codeset, "UTF-8") == 0            ? Utf8Charset()
                           : std::strcmp(codeset, "ANSI_X3.4-1968") == 0 ? AsciiCharset()
                                                                         : FromLocale(locale);
  freelocale(locale);
  return charset;
}

}  // namespace quillon
