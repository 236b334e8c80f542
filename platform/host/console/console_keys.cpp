#include "platform/host/console/console_keys.h"

#include "platform/pc/cp437.h"

namespace quillon {

namespace {

constexpr uint8_t escape = 0x1B;
constexpr uint8_t carriageReturn = 0x0D;
constexpr uint8_t lineFeed = 0x0A;
constexpr uint8_t backspace = 0x08;
constexpr uint8_t rubout = 0x7F;
constexpr uint8_t tab = 0x09;

constexpr uint8_t scanEscape = 0x01;
constexpr uint8_t scanBackspace = 0x0E;
constexpr uint8_t scanTab = 0x0F;
constexpr uint8_t scanEnter = 0x1C;
constexpr uint8_t scanSpace = 0x39;

// The US keyboard's rows: each run of keys has consecutive scan codes from `first`.
struct KeyRow {
  uint8_t first;
  const char* plain;
  const char* shifted;
};
// Both strings of a row must have the same length, as ScanCodeOf walks them with one index: 'e'
// and 'E' are at index 2 of the second row, so both give 10h + 2 = 12h.
constexpr KeyRow keyRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

uint8_t ScanCodeOf(uint8_t character) {
  if (character == ' ') return scanSpace;
  for (const KeyRow& row : keyRows)
    for (int i = 0; row.plain[i]; ++i)
      if (uint8_t(row.plain[i]) == character || uint8_t(row.shifted[i]) == character)
        return uint8_t(row.first + i);
  return 0;
}

bool Letter(uint8_t byte) { return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'); }
bool Digit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

BiosKey Extended(uint8_t scanCode) { return {0, scanCode}; }

struct Builtin {
  const char* bytes;
  uint8_t scanCode;
};
constexpr Builtin builtins[] = {
    // xterm and vt100 (SS3 and CSI forms), then the Linux console's own.
    {"\x1bOP", scanF1},        {"\x1bOQ", scanF1 + 1},   {"\x1bOR", scanF1 + 2},
    {"\x1bOS", scanF1 + 3},    {"\x1b[11~", scanF1},     {"\x1b[12~", scanF1 + 1},
    {"\x1b[13~", scanF1 + 2},  {"\x1b[14~", scanF1 + 3}, {"\x1b[15~", scanF1 + 4},
    {"\x1b[17~", scanF1 + 5},  {"\x1b[18~", scanF1 + 6}, {"\x1b[19~", scanF1 + 7},
    {"\x1b[20~", scanF1 + 8},  {"\x1b[21~", scanF1 + 9}, {"\x1b[[A", scanF1},
    {"\x1b[[B", scanF1 + 1},   {"\x1b[[C", scanF1 + 2},  {"\x1b[[D", scanF1 + 3},
    {"\x1b[[E", scanF1 + 4},   {"\x1b[A", scanUp},       {"\x1b[B", scanDown},
    {"\x1b[C", scanRight},     {"\x1b[D", scanLeft},     {"\x1bOA", scanUp},
    {"\x1bOB", scanDown},      {"\x1bOC", scanRight},    {"\x1bOD", scanLeft},
    {"\x1b[H", scanHome},      {"\x1bOH", scanHome},     {"\x1b[1~", scanHome},
    {"\x1b[7~", scanHome},     {"\x1b[F", scanEnd},      {"\x1bOF", scanEnd},
    {"\x1b[4~", scanEnd},      {"\x1b[8~", scanEnd},     {"\x1b[5~", scanPageUp},
    {"\x1b[6~", scanPageDown}, {"\x1b[2~", scanInsert},  {"\x1b[3~", scanDelete},
};

// Expects a letter or a digit. Alt-0 comes after Alt-9, so '3' gives 78h + 2 = 7Ah and '0' gives
// 78h + 9 = 81h.
BiosKey AltKey(uint8_t byte) {
  if (Letter(byte)) return Extended(ScanCodeOf(uint8_t(byte | 0x20)));
  return Extended(byte == '0' ? uint8_t(scanAlt1 + 9) : uint8_t(scanAlt1 + (byte - '1')));
}

// The longest CSI key the decoder waits for, ESC and the final byte included.
constexpr size_t longestCsi = 16;

bool CsiParameter(uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }
bool CsiFinal(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// The longest of the decoder's sequences that `rest` starts with, null for none;
// `longerPossible` when more bytes could still make a longer one.
const KeySequence* LongestMatch(const KeyDecoder& decoder, std::string_view rest,
                                bool& longerPossible) {
  const KeySequence* match = nullptr;
  longerPossible = false;
  for (const KeySequence& sequence : decoder.sequences) {
    std::string_view bytes = sequence.bytes;
    if (rest.starts_with(bytes)) {
      if (!match || bytes.size() > match->bytes.size()) match = &sequence;
    } else if (bytes.starts_with(rest)) {
      longerPossible = true;
    }
  }
  return match;
}

// An unknown CSI key (a modified key, say) is dropped whole, so no stray bytes get typed:
// the bytes it takes of `rest` (ESC [ ...), 0 when it must wait for more.
size_t UnknownCsiLength(std::string_view rest, bool final) {
  size_t length = rest.size() > 2 && rest[2] == '[' ? 4 : 0;
  if (length == 0) {
    size_t i = 2;
    while (i < rest.size() && i < longestCsi && CsiParameter(uint8_t(rest[i]))) ++i;
    // No terminal sends a key this long: what came so far is dropped, not waited on.
    if (i == longestCsi) return i;
    if (i < rest.size()) return CsiFinal(uint8_t(rest[i])) ? i + 1 : i;
    length = rest.size() + 1;
  }
  if (rest.size() >= length) return length;
  return final ? rest.size() : 0;
}

// Bytes used from `rest` (which starts with ESC); 0 when it must wait for more.
size_t DecodeEscape(const KeyDecoder& decoder, std::string_view rest, std::vector<BiosKey>& keys,
                    bool final) {
  bool longerPossible = false;
  const KeySequence* match = LongestMatch(decoder, rest, longerPossible);
  if (longerPossible && !final) return 0;
  if (match) {
    keys.push_back(match->key);
    return match->bytes.size();
  }
  if (rest.size() == 1) {
    if (!final) return 0;
    keys.push_back(PlainKey(escape));
    return 1;
  }
  uint8_t second = uint8_t(rest[1]);
  if (second == 'O') {
    // An SS3 key this table does not know is dropped whole; ESC O alone is Alt-O.
    if (rest.size() >= 3) return 3;
    if (!final) return 0;
    keys.push_back(AltKey(second));
    return 2;
  }
  if (second == '[') return UnknownCsiLength(rest, final);
  if (Letter(second) || Digit(second)) {
    keys.push_back(AltKey(second));
    return 2;
  }
  keys.push_back(PlainKey(escape));
  return 1;
}

// Gives 0 for bytes that cannot start a UTF-8 character: continuation bytes, C0h and C1h (overlong
// forms) and those above F4h.
size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Bytes used from `rest` (which starts with a byte from 80h); 0 when it must wait for more.
size_t DecodeUtf8(std::string_view rest, std::vector<BiosKey>& keys, bool final) {
  uint8_t lead = uint8_t(rest[0]);
  size_t length = Utf8Length(lead);
  if (length == 0) {
    // Not UTF-8: a terminal that sends the code page's bytes as they are.
    keys.push_back({lead, 0});
    return 1;
  }
  // A character still cut short when the wait ends is dropped without a key.
  if (rest.size() < length) return final ? rest.size() : 0;
  // The mask keeps the lead byte's payload: 1Fh, 0Fh or 07h for lengths 2, 3 and 4. C3h A9h gives
  // 03h, then 03h << 6 | 29h = E9h.
  char32_t codePoint = lead & (0xFF >> (length + 1));
  for (size_t i = 1; i < length; ++i) {
    uint8_t next = uint8_t(rest[i]);
    // Only the bytes before the wrong one are used up, so C3h 41h loses the C3h and still types
    // 'A'.
    if ((next & 0xC0) != 0x80) return i;
    codePoint = codePoint << 6 | (next & 0x3F);
  }
  uint8_t character;
  // A character that CP437 lacks uses up its bytes but gives no key.
  if (Cp437FromUnicode(codePoint, character)) keys.push_back({character, 0});
  return length;
}

void Decode(KeyDecoder& decoder, std::vector<BiosKey>& keys, bool final) {
  std::string& pending = decoder.pending;
  size_t at = 0;
  while (at < pending.size()) {
    std::string_view rest(pending.data() + at, pending.size() - at);
    uint8_t first = uint8_t(rest[0]);
    size_t used;
    if (first == escape) {
      used = DecodeEscape(decoder, rest, keys, final);
    } else if (first >= 0x80 && !decoder.highBytes.empty()) {
      // A highBytes table that is not empty needs 128 entries, because the index runs from 0 to
      // 127.
      if (uint8_t character = decoder.highBytes[first - 0x80]) keys.push_back({character, 0});
      used = 1;
    } else if (first >= 0x80) {
      used = DecodeUtf8(rest, keys, final);
    } else {
      keys.push_back(PlainKey(first));
      used = 1;
    }
    // Happens only when `final` is false; with it set, every branch uses at least one byte, so
    // EndKeyWait leaves pending empty.
    if (used == 0) break;
    at += used;
  }
  // Erased once after the loop, because `rest` points into pending while keys are being decoded.
  pending.erase(0, at);
}

}  // namespace

BiosKey PlainKey(uint8_t character) {
  switch (character) {
    case carriageReturn:
    case lineFeed: return {carriageReturn, scanEnter};
    case backspace:
    case rubout: return {backspace, scanBackspace};
    case escape: return {escape, scanEscape};
    case tab: return {tab, scanTab};
    default: break;
  }
  // Ctrl+letter keeps the letter's scan code.
  if (character >= 0x01 && character <= 0x1A)
    return {character, ScanCodeOf(uint8_t('a' + character - 1))};
  if (character >= 0x80) return {character, 0};
  return {character, ScanCodeOf(character)};
}

KeyDecoder MakeKeyDecoder() {
  KeyDecoder decoder;
  for (const Builtin& builtin : builtins)
    decoder.sequences.push_back({builtin.bytes, Extended(builtin.scanCode)});
  return decoder;
}

void AddKeySequence(KeyDecoder& decoder, std::string_view bytes, BiosKey key) {
  // Sequences are looked up only after an ESC, and a lone ESC must stay the Esc key, so other
  // strings are ignored.
  if (bytes.size() < 2 || uint8_t(bytes[0]) != escape) return;
  // Replacing matters: with two equal entries DecodeEscape would keep the first, and the new key
  // would never be seen.
  for (KeySequence& sequence : decoder.sequences)
    if (sequence.bytes == bytes) {
      sequence.key = key;
      return;
    }
  decoder.sequences.push_back({std::string(bytes), key});
}

void DecodeKeyBytes(KeyDecoder& decoder, std::string_view bytes, std::vector<BiosKey>& keys) {
  decoder.pending.append(bytes);
  Decode(decoder, keys, false);
}

bool KeyWaitPending(const KeyDecoder& decoder) { return !decoder.pending.empty(); }

void EndKeyWait(KeyDecoder& decoder, std::vector<BiosKey>& keys) { Decode(decoder, keys, true); }

}  // namespace quillon
