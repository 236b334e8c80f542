// Telnet framing: what arrives from a client, in pieces (each piece's length from one byte of
// the input), and the same bytes sent by the door and read back by a client's framing.
// Answers stay in proportion to what arrived; data without CR comes through unchanged.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/host/wire/telnet.h"

namespace quillon {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  TelnetFraming door(data[0] & 1);
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string opening;
  door.Opening(opening);
  std::string toUart, toLine;
  for (std::string_view rest = input; !rest.empty();) {
    const size_t piece = std::min<size_t>(rest.size(), 1 + uint8_t(rest[0]) % 16);
    door.Arrived(rest.substr(0, piece), toUart, toLine);
    rest.remove_prefix(piece);
  }
  if (toUart.size() > input.size() || toLine.size() > 3 * input.size()) std::abort();

  std::string plain(input);
  plain.erase(std::remove(plain.begin(), plain.end(), '\r'), plain.end());
  std::string sent, back, answers;
  door.Leaving(plain, sent);
  TelnetFraming client(false);
  client.Arrived(sent, back, answers);
  if (back != plain) std::abort();
  return 0;
}

}  // namespace quillon
