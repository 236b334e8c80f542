/*
 * Checks how bytes read from a terminal become BIOS keys, pairs of a character and a scan code. A
 * decoder is fed chunk by chunk and appends the keys it completes to a vector, holding back a
 * sequence that may still go on. KeyWaitPending tells that something is held back, and EndKeyWait
 * settles it once the wait has passed. Two further tests change the decoder before feeding it,
 * with a terminal's own sequences and with a table for a single-byte charset.
 */
#include "platform/host/console/console_keys.h"

#include <gtest/gtest.h>

namespace quillon {

// Static, not in an unnamed namespace: Google Test finds it by the key's namespace.
static void PrintTo(const BiosKey& key, std::ostream* os) {
  // Prints both bytes in hex, so F10 shows as 00/44 in a failure message.
  char text[16];
  std::snprintf(text, sizeof text, "%02X/%02X", key.character, key.scanCode);
  *os << text;
}

namespace {

// Chunks go to one decoder in turn, so a sequence can be cut anywhere between them. keys holds
// what all of them and the wait give together.
struct Case {
  const char* name;
  std::vector<std::string> chunks;  // as separate reads from the terminal
  bool wait;                        // the escape wait passes after the last chunk
  std::vector<BiosKey> keys;
};

// Keys without a character, such as the function keys and arrows, carry 0 there and are told apart
// by scan code alone.
constexpr BiosKey Ext(uint8_t scanCode) { return {0, scanCode}; }

// Some literals are broken after \x1b because a hex escape takes in every hex digit that follows:
// written together, "\x1ba" would be one escape, not Esc and a. In "F10 split" the decoder holds
// Esc [ 2 after the first chunk and gives 44h once 1~ arrives. Esc alone is ambiguous: followed by
// x it is Alt-X, after the wait it is the Esc key. In the overlong case the first chunk is
// dropped, and the four marks of the second are plain keys.
const Case cases[] = {
    {"F10 xterm", {"\x1b[21~"}, false, {Ext(0x44)}},
    {"F1 vt100", {"\x1bOP"}, false, {Ext(0x3B)}},
    {"F4 vt100", {"\x1bOS"}, false, {Ext(0x3E)}},
    {"F1 old xterm", {"\x1b[11~"}, false, {Ext(0x3B)}},
    {"F5 xterm", {"\x1b[15~"}, false, {Ext(0x3F)}},
    {"F6 after the gap", {"\x1b[17~"}, false, {Ext(0x40)}},
    {"F9 xterm", {"\x1b[20~"}, false, {Ext(0x43)}},
    {"F1 linux", {"\x1b[[A"}, false, {Ext(0x3B)}},
    {"F5 linux", {"\x1b[[E"}, false, {Ext(0x3F)}},
    {"F10 split", {"\x1b[2", "1~"}, false, {Ext(0x44)}},
    {"Alt-X", {"\x1bx"}, false, {Ext(0x2D)}},
    {"Alt-N", {"\x1bn"}, false, {Ext(0x31)}},
    {"Alt-Shift-X", {"\x1bX"}, false, {Ext(0x2D)}},
    {"Alt letters of each row",
     {"\x1bq\x1bp\x1b"
      "a\x1bl\x1bz\x1bm"},
     false,
     {Ext(0x10), Ext(0x19), Ext(0x1E), Ext(0x26), Ext(0x2C), Ext(0x32)}},
    {"Alt-1 and Alt-0",
     {"\x1b"
      "1\x1b"
      "0"},
     false,
     {Ext(0x78), Ext(0x81)}},
    {"Alt-X split", {"\x1b", "x"}, false, {Ext(0x2D)}},
    {"Alt-O after the wait", {"\x1bO"}, true, {Ext(0x18)}},
    {"Enter", {"\r"}, false, {{0x0D, 0x1C}}},
    {"Enter as LF", {"\n"}, false, {{0x0D, 0x1C}}},
    {"Backspace as DEL", {"\x7f"}, false, {{0x08, 0x0E}}},
    {"Backspace as BS", {"\x08"}, false, {{0x08, 0x0E}}},
    {"lone Esc waits", {"\x1b"}, false, {}},
    {"lone Esc after the wait", {"\x1b"}, true, {{0x1B, 0x01}}},
    {"two Esc", {"\x1b\x1b"}, true, {{0x1B, 0x01}, {0x1B, 0x01}}},
    {"Esc then an arrow", {"\x1b\x1b[A"}, false, {{0x1B, 0x01}, Ext(0x48)}},
    {"arrows", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, false, {Ext(0x48), Ext(0x50), Ext(0x4D), Ext(0x4B)}},
    {"arrows in application mode", {"\x1bOA\x1bOD"}, false, {Ext(0x48), Ext(0x4B)}},
    {"Home and End",
     {"\x1b[H\x1b[1~\x1bOF\x1b[4~"},
     false,
     {Ext(0x47), Ext(0x47), Ext(0x4F), Ext(0x4F)}},
    {"PgUp PgDn Ins Del",
     {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~"},
     false,
     {Ext(0x49), Ext(0x51), Ext(0x52), Ext(0x53)}},
    {"plain keys with their scan codes",
     {"aA1! \t\x03"},
     false,
     {{'a', 0x1E}, {'A', 0x1E}, {'1', 0x02}, {'!', 0x02}, {' ', 0x39}, {0x09, 0x0F}, {0x03, 0x2E}}},
    {"keys around a sequence",
     {"ab\x1b[Ac"},
     false,
     {{'a', 0x1E}, {'b', 0x30}, Ext(0x48), {'c', 0x2E}}},
    {"UTF-8 back to CP437", {"\xc3\xa9\xe2\x96\x88"}, false, {{0x82, 0}, {0xDB, 0}}},
    {"UTF-8 split", {"\xc3", "\xa9"}, false, {{0x82, 0}}},
    {"UTF-8 the code page lacks",
     {"\xe2\x82\xac"
      "a"},
     false,
     {{'a', 0x1E}}},
    {"a byte that is no UTF-8", {"\x82"}, false, {{0x82, 0}}},
    {"unknown CSI dropped whole", {"\x1b[1;5Cx"}, false, {{'x', 0x2D}}},
    {"unknown SS3 dropped whole", {"\x1bOxy"}, false, {{'y', 0x15}}},
    {"cut-off CSI dropped after the wait", {"\x1b[1"}, true, {}},
    // Found by fuzzing: parameter bytes without end were all held back, waiting.
    {"overlong CSI stops waiting",
     {"\x1b[11!!!!!!!!!!!!", "!!!!"},
     false,
     {{'!', 0x02}, {'!', 0x02}, {'!', 0x02}, {'!', 0x02}}},
};

TEST(ConsoleKeys, DecodesTerminalBytes) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new decoder for each case, so bytes held back by one cannot leak into the next.
    KeyDecoder decoder = MakeKeyDecoder();
    std::vector<BiosKey> keys;
    for (const std::string& chunk : c.chunks) DecodeKeyBytes(decoder, chunk, keys);
    if (c.wait) {
      // Cases that end with the wait must have something held back first; otherwise the wait would
      // prove nothing.
      EXPECT_TRUE(KeyWaitPending(decoder));
      EndKeyWait(decoder, keys);
    }
    EXPECT_EQ(keys, c.keys);
    // Only the lone Esc without a wait may still be pending at the end. The std::string makes this
    // a comparison of text, not of pointers.
    EXPECT_EQ(KeyWaitPending(decoder), c.name == std::string("lone Esc waits"));
  }
}

// An added sequence joins the built-in ones or replaces one: Esc [21~ changes from 44h to 43h. The
// byte 7Fh is the exception and remains Backspace, 08/0E, although 53h was asked for.
TEST(ConsoleKeys, TerminfoStringsAddAndReplace) {
  KeyDecoder decoder = MakeKeyDecoder();
  AddKeySequence(decoder, "\x1b[M", Ext(0x3B));    // a terminal's own F1
  AddKeySequence(decoder, "\x1b[21~", Ext(0x43));  // a terminal that calls this F9
  AddKeySequence(decoder, "\x7f", Ext(0x53));      // kdch1 as DEL stays Backspace
  std::vector<BiosKey> keys;
  DecodeKeyBytes(decoder, "\x1b[M\x1b[21~\x7f", keys);
  EXPECT_EQ(keys, (std::vector<BiosKey>{Ext(0x3B), Ext(0x43), {0x08, 0x0E}}));
}

TEST(ConsoleKeys, BytesOfASingleByteCharset) {
  KeyDecoder decoder = MakeKeyDecoder();
  // With this table filled, high bytes are looked up one at a time, at the byte less 80h, instead
  // of being read as UTF-8, where E9h would begin a sequence of three bytes and wait for more.
  // Entries left at 0 drop their byte.
  decoder.highBytes.assign(0x80, 0);
  decoder.highBytes[0xE9 - 0x80] = 0x82;  // e acute in Latin-1
  decoder.highBytes[0xC9 - 0x80] = 0x90;  // E acute
  std::vector<BiosKey> keys;
  // A byte that stands for nothing in the code page (the currency sign A4h) is dropped.
  DecodeKeyBytes(decoder,
                 "\xe9\xa4\xc9"
                 "a\x1b[A",
                 keys);
  EXPECT_EQ(keys, (std::vector<BiosKey>{{0x82, 0}, {0x90, 0}, {'a', 0x1E}, Ext(0x48)}));
  // The high bytes must not leave the decoder waiting for a continuation.
  EXPECT_FALSE(KeyWaitPending(decoder));
}

}  // namespace

}  // namespace quillon
