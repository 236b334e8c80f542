// The driver's ring: bytes come out in the order they went in, across the end of its storage.
#include "remote/serial/byte_ring.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon {

namespace {

struct RingCase {
  const char* name;
  size_t before;  // bytes stored and taken first, to move head and tail along
  std::string stored;
};

TEST(ByteRingTest, TakesWhatWasStoredInOrderAcrossTheEnd) {
  const RingCase cases[] = {
      {"from the start", 0, "abc"},
      {"up to the end exactly", 5, "abc"},
      {"across the end", 6, "abcdef"},
      {"the whole ring, from the middle", 4, "abcdefgh"},
  };
  for (const RingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ByteRing<8> ring;
    for (size_t i = 0; i < c.before; ++i) {
      ring.Store(uint8_t('x'));
      ring.Take();
    }
    ring.Store(c.stored);
    std::string taken(c.stored.size(), '\0');
    ring.Take(taken.data(), taken.size());
    EXPECT_EQ(taken, c.stored);
    // Byte by byte the same, from where the block left the positions.
    for (char byte : c.stored) ring.Store(uint8_t(byte));
    std::string one;
    for (size_t i = 0; i < c.stored.size(); ++i) one += char(ring.Take());
    EXPECT_EQ(one, c.stored);
  }
}

}  // namespace

}  // namespace quillon
