/*
 * Checks how a code page 437 character becomes bytes for the terminal, under UTF-8, plain ASCII
 * and a single-byte locale. The first two charsets are made directly; LocaleCharset picks one from
 * the environment, so those tests set the locale variables before calling it and remove them
 * afterwards. Glyph turns one character into its bytes, which the tests compare with tables. The
 * single-byte case also checks the table for the way back, from typed bytes to the code page.
 */
#include "platform/host/console/console_charset.h"

#include <gtest/gtest.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>

namespace quillon {

namespace {

// AppendCellGlyph adds to what the string holds, so each call starts from an empty one.
std::string Glyph(const ConsoleCharset& charset, uint8_t character) {
  std::string out;
  AppendCellGlyph(out, charset, character);
  return out;
}

// The codes below 20h are shown as pictures, not sent as controls: 0Dh gives a note and 1Bh an
// arrow, so a cell's content cannot move the cursor. 00h and FFh come out as blanks.
TEST(ConsoleCharset, CodePage437AsUtf8) {
  struct Case {
    uint8_t character;
    const char* utf8;
  };
  const Case cases[] = {
      {0x01, "\xe2\x98\xba"},
      {0x0D, "\xe2\x99\xaa"},
      {0x1B, "\xe2\x86\x90"},
      {0x7F, "\xe2\x8c\x82"},
      {0xB0, "\xe2\x96\x91"},
      {0xDB, "\xe2\x96\x88"},
      {0x82, "\xc3\xa9"},
      {'A', "A"},
      {0x00, " "},
      {0xFF, " "},
  };
  ConsoleCharset charset = Utf8Charset();
  for (const Case& c : cases) EXPECT_EQ(Glyph(charset, c.character), c.utf8) << int(c.character);
}

TEST(ConsoleCharset, AsciiStandInsForWhatAsciiLacks) {
  struct Case {
    uint8_t character;
    char standIn;
  };
  const Case cases[] = {
      {'A', 'A'},  {'~', '~'},  {0x01, '@'}, {0x10, '>'}, {0x18, '^'}, {0x7F, '^'},
      {0x82, 'e'}, {0x99, 'O'}, {0xB0, '.'}, {0xB2, '#'}, {0xB3, '|'}, {0xBA, '|'},
      {0xC4, '-'}, {0xCD, '='}, {0xC5, '+'}, {0xDA, '+'}, {0xD9, '+'}, {0xDB, '#'},
      {0xDF, '#'}, {0xE1, 'B'}, {0xFE, '#'}, {0x00, ' '}, {0xFF, ' '},
  };
  ConsoleCharset charset = AsciiCharset();
  for (const Case& c : cases)
    EXPECT_EQ(Glyph(charset, c.character), std::string(1, c.standIn)) << int(c.character);
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop. One
  // printable byte for each character keeps the columns aligned.
  for (int character = 0; character < 256; ++character) {
    std::string glyph = Glyph(charset, uint8_t(character));
    ASSERT_EQ(glyph.size(), 1u) << character;
    EXPECT_GE(glyph[0], 0x20) << character;
    EXPECT_LT(glyph[0], 0x7F) << character;
  }
}

// LC_ALL goes before LANG, but an empty LC_ALL counts as unset: "" with C.UTF-8 gives UTF-8, while
// C with C.UTF-8 gives ASCII.
TEST(ConsoleCharset, TheLocaleChooses) {
  struct Case {
    const char* lcAll;
    const char* lang;
    bool utf8;
  };
  const Case cases[] = {
      {"", "C.UTF-8", true},
      {"C.UTF-8", "C", true},
      {"C", "C.UTF-8", false},
      {"", "C", false},
      {"", "", false},
      {"", "POSIX", false},
      // Named but not installed: the name still says what the terminal takes.
      {"", "xx_YY.UTF-8", true},
      {"", "xx_YY.ISO-8859-1", false},
  };
  // C9h serves as the probe because its glyph is a box corner, which takes several bytes in UTF-8
  // and one in ASCII.
  std::string utf8 = Glyph(Utf8Charset(), 0xC9);
  std::string ascii = Glyph(AsciiCharset(), 0xC9);
  for (const Case& c : cases) {
    setenv("LC_ALL", c.lcAll, 1);
    setenv("LANG", c.lang, 1);
    // LC_CTYPE ranks between the two, so one left over from the user's shell would hide LANG.
    unsetenv("LC_CTYPE");
    EXPECT_EQ(Glyph(LocaleCharset(), 0xC9), c.utf8 ? utf8 : ascii) << c.lcAll << " " << c.lang;
  }
  unsetenv("LC_ALL");
  unsetenv("LANG");
}

// A locale of the ISO-8859-1 charset, made for the test where localedef and the locale
// sources are at hand (LOCPATH points glibc at it).
TEST(ConsoleCharset, ASingleByteLocale) {
  // The process id keeps runs side by side out of each other's folder.
  std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("quillon-locale-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  std::string command = "localedef -i en_US -f ISO-8859-1 " +
                        (directory / "en_US.ISO-8859-1").string() + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
    std::filesystem::remove_all(directory);
    GTEST_SKIP() << "localedef cannot make an ISO-8859-1 locale here";
  }
  setenv("LOCPATH", directory.c_str(), 1);
  setenv("LC_ALL", "en_US.ISO-8859-1", 1);
  ConsoleCharset charset;
  {
#if defined(__SANITIZE_ADDRESS__)
    // glibc keeps its copy of LOCPATH for as long as the process lives.
    __lsan::ScopedDisabler keptByGlibc;
#endif
    // The variables and the locale's folder are gone before the checks below, so the charset must
    // carry all it needs in itself.
    charset = LocaleCharset();
  }
  unsetenv("LC_ALL");
  unsetenv("LOCPATH");
  std::filesystem::remove_all(directory);

  struct Case {
    uint8_t character;
    const char* bytes;
  };
  const Case cases[] = {
      {0x82, "\xe9"}, {0x9C, "\xa3"}, {0xE1, "\xdf"}, {0xF8, "\xb0"}, {'A', "A"},
      {0xC4, "-"},    {0xB0, "."},    {0x01, "@"},    {0xFF, " "},
  };
  for (const Case& c : cases) EXPECT_EQ(Glyph(charset, c.character), c.bytes) << int(c.character);
  // One entry for each byte from 80h to FFh, indexed by the byte less 80h: E9h is entry 69h. A 0
  // means that the code page has no such character.
  ASSERT_EQ(charset.typed.size(), 0x80u);
  EXPECT_EQ(charset.typed[0xE9 - 0x80], 0x82);  // e acute typed
  EXPECT_EQ(charset.typed[0xA3 - 0x80], 0x9C);  // pound sign
  EXPECT_EQ(charset.typed[0xA4 - 0x80], 0);     // the currency sign: none in CP437
}

}  // namespace

}  // namespace quillon
