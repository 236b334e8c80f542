// The filters between a wire's descriptor and its UART: telnet framing and a UTF-8 caller, as
// tables of byte streams read by the far side's reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/wire/telnet.h"
#include "platform/host/wire/utf8_caller.h"

namespace quillon {

namespace {

using namespace std::string_literals;

// One row for either filter; the UTF-8 rows leave negotiate false and do not use it. Where the
// input is cut into reads matters, since a filter must remember a half-finished sequence until the
// next read.
struct ArrivalCase {
  const char* name;
  bool negotiate;                  // the door opened the session itself
  std::vector<std::string> reads;  // as they arrive, one read each
  std::string toUart;              // what the door sees
  std::string toLine;              // what the door answers
};

// Arrived appends to both strings, so the result is the whole stream, whatever the cuts.
std::string Feed(LineFilter& filter, const std::vector<std::string>& reads, std::string& toLine) {
  std::string toUart;
  for (const std::string& read : reads) filter.Arrived(read, toUart, toLine);
  return toUart;
}

// Telnet's IAC WILL for echo (1), suppress go-ahead (3) and binary (0), then IAC DO for binary.
// The s suffix keeps the zero bytes, at which a plain literal would be cut off.
const std::string openingRequests = "\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00\xff\xfd\x00"s;

TEST(TelnetFramingTest, CommandsAreTakenOutAndAnswered) {
  // Literals are split after some hex escapes because a following letter such as b would be read
  // as another hex digit. A sub-negotiation may hold longestSubnegotiation bytes: with that many,
  // IAC SE still closes it, while an ordinary byte in that place is data again, like the y of
  // "ayes\r". Requests are answered once: DO echo sent twice gets one WILL, and DONT for an option
  // already off gets nothing.
  const ArrivalCase cases[] = {
      {"plain text", false, {"hello"}, "hello", ""},
      {"IAC IAC is FFh",
       false,
       {"a\xff\xff"
        "b"},
       "a\xff"
       "b",
       ""},
      {"IAC IAC split",
       false,
       {"a\xff",
        "\xff"
        "b"},
       "a\xff"
       "b",
       ""},
      {"CR NUL and CR LF are CR", false, {"x\r\0y\r\nz"s}, "x\ry\rz", ""},
      {"CR split from its NUL", false, {"\r", "\0"s, "\r", "\n", "\n"}, "\r\r\n", ""},
      {"CR CR NUL", false, {"\r\r\0"s}, "\r\r", ""},
      {"FFh then NUL stays", false, {"\xff\xff\0"s}, "\xff\0"s, ""},
      {"negotiation split across reads",
       false,
       {"a\xff", "\xfd",
        "\x18"
        "b"},
       "ab",
       "\xff\xfc\x18"},
      {"IAC at the very end of a read",
       false,
       {"ab\xff",
        "\xfb\x1f"
        "c"},
       "abc",
       "\xff\xfe\x1f"},
      {"window size sub-negotiation skipped whole",
       false,
       {"\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"
        "k"s},
       "k",
       ""},
      {"sub-negotiation holding IAC IAC, split",
       false,
       {"\xff\xfa\x1f\x00"s, "\xff", "\xff\x00\x18\xff"s,
        "\xf0"
        "k"s},
       "k",
       ""},
      {"a sub-negotiation at its size is still one",
       false,
       {"\xff\xfa"s + std::string(telnet::longestSubnegotiation - 1, 'x') +
        "y\xff\xf0"
        "k"},
       "k",
       ""},
      {"one that never ends is dropped at its size: then data again",
       false,
       {"a\xff\xfa\x18"s + std::string(telnet::longestSubnegotiation - 1, 'x'), "yes\r\0"s},
       "ayes\r",
       ""},
      {"IAC IAC counts towards it too",
       false,
       {"\xff\xfa"s + std::string(telnet::longestSubnegotiation, '\xff'), "ok"},
       "ok",
       ""},
      {"after a dropped one, commands are commands",
       false,
       {"\xff\xfa"s + std::string(telnet::longestSubnegotiation, '\xff'),
        "\xff\xfd\x18"
        "n"},
       "n",
       "\xff\xfc\x18"},
      {"the next one has its own size",
       false,
       {"\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"s, "\xff\xfa"s,
        std::string(telnet::longestSubnegotiation, '.'), "z"},
       "z",
       ""},
      {"other commands mean nothing",
       false,
       {"\xff\xf1"
        "a\xff\xf9"
        "b\xff\xf6"},
       "ab",
       ""},
      {"answers to the door's own requests",
       true,
       {"\xff\xfd\x01\xff\xfd\x03\xff\xfd\x00\xff\xfb\x00"s},
       "",
       ""},
      {"a client that refuses them", true, {"\xff\xfe\x01\xff\xfc\x00"s}, "", ""},
      {"what a handed-over socket is asked",
       false,
       {"\xff\xfd\x01\xff\xfd\x01\xff\xfb\x00\xff\xfe\x03\xff\xfd\x22\xff\xfb\x01"s},
       "",
       "\xff\xfb\x01\xff\xfd\x00\xff\xfc\x22\xff\xfe\x01"s},
      {"an option switched off again",
       false,
       {"\xff\xfd\x03", "\xff\xfe\x03"},
       "",
       "\xff\xfb\x03\xff\xfc\x03"},
  };
  for (const ArrivalCase& test : cases) {
    SCOPED_TRACE(test.name);
    TelnetFraming framing(test.negotiate);
    std::string opening, toLine;
    // The door's requests go out before anything arrives. In the rows that negotiate, the client's
    // replies to them must draw no answer, or the two sides could go on answering each other.
    framing.Opening(opening);
    EXPECT_EQ(opening, test.negotiate ? openingRequests : "");
    EXPECT_EQ(Feed(framing, test.reads, toLine), test.toUart);
    EXPECT_EQ(toLine, test.toLine);
  }
}

TEST(TelnetFramingTest, FFhLeavesDoubled) {
  TelnetFraming framing(false);
  std::string toLine;
  // Three of the five bytes are FFh and leave as pairs, so eight go out; a single one would read
  // as the start of a command.
  framing.Leaving(
      "a\xff"
      "b\xff\xff",
      toLine);
  EXPECT_EQ(toLine,
            "a\xff\xff"
            "b\xff\xff\xff\xff");
}

TEST(Utf8CallerTest, TypedUtf8ArrivesAsCodePage437) {
  const ArrivalCase cases[] = {
      {"ASCII and control codes", false, {"ab\r\x08\x1b[A"}, "ab\r\x08\x1b[A", ""},
      {"e acute", false, {"\xc3\xa9"}, "\x82", ""},
      {"split across reads", false, {"x\xe2", "\x94", "\x80y"}, "x\xc4y", ""},
      {"not in the code page", false, {"\xe2\x82\xac\xf0\x9f\x98\x80"}, "??", ""},
      {"a smiley is not the control code 01h", false, {"\xe2\x98\xba"}, "?", ""},
      {"stray and impossible bytes",
       false,
       {"\xa9\xff"
        "a"},
       "??a",
       ""},
      {"a sequence cut short",
       false,
       {"\xc3"
        "a\xe2\x94"
        "b"},
       "?a?b",
       ""},
      {"overlong and surrogate forms", false, {"\xc0\xaf\xed\xa0\x80"}, "??", ""},
  };
  for (const ArrivalCase& test : cases) {
    SCOPED_TRACE(test.name);
    Utf8Caller caller;
    std::string toLine;
    EXPECT_EQ(Feed(caller, test.reads, toLine), test.toUart);
    // Decoding never talks back to the caller, unlike telnet.
    EXPECT_EQ(toLine, "");
  }
}

TEST(Utf8CallerTest, CodePage437LeavesAsUtf8AndComesBack) {
  Utf8Caller caller;
  std::string toLine;
  // The escape sequence passes unchanged, while B0h, C4h and FFh become a shade block, a
  // horizontal line and a no-break space of three, three and two bytes.
  caller.Leaving("\x1b[1;32mWho's\xb0\xc4\xff", toLine);
  EXPECT_EQ(toLine, "\x1b[1;32mWho's\xe2\x96\x91\xe2\x94\x80\xc2\xa0");

  // One caller serves all 256 bytes, so state left over from one would spoil the next.
  for (int byte = 0; byte <= 0xFF; ++byte) {
    SCOPED_TRACE(byte);
    std::string sent, back, answer;
    // Built by count, so that byte 0 is a string of one character and not an empty one.
    caller.Leaving(std::string(1, char(byte)), sent);
    EXPECT_EQ(sent.size() == 1, byte < 0x80) << "only 00h-7Fh pass as they are";
    caller.Arrived(sent, back, answer);
    EXPECT_EQ(back, std::string(1, char(byte)));
  }
}

}  // namespace

}  // namespace quillon
