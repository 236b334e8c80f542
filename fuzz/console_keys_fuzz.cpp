// The console's key decoder: bytes from the sysop's terminal, in pieces as they arrive (a zero
// byte ends a piece), with a pause after each piece. What waits for more stays short.
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/host/console/console_keys.h"

namespace quillon {

// No key a terminal sends is longer.
constexpr size_t maxWaiting = 16;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  KeyDecoder decoder = MakeKeyDecoder();
  // A terminal of its own kind first: its string for F1, up to the first zero byte.
  const size_t first = input.find('\0');
  if (first != std::string_view::npos && first > 0 && first <= maxWaiting && input[0] == '\x1b') {
    AddKeySequence(decoder, input.substr(0, first), BiosKey{0, scanF1});
    input.remove_prefix(first + 1);
  }
  std::vector<BiosKey> keys;
  while (!input.empty()) {
    const size_t end = std::min(input.find('\0'), input.size());
    DecodeKeyBytes(decoder, input.substr(0, end), keys);
    if (decoder.pending.size() > maxWaiting) std::abort();
    if (KeyWaitPending(decoder)) EndKeyWait(decoder, keys);
    if (KeyWaitPending(decoder)) std::abort();
    input.remove_prefix(std::min(end + 1, input.size()));
  }
  return 0;
}

}  // namespace quillon
