#pragma once
// A ring of `size` bytes with one producer and one consumer, each moving only its own position:
// the head, where the producer stores next, and the tail, where the consumer takes next. The
// ring does not count what it holds: its owner does, raising the count after a store and
// lowering it after a take, so a count shared with an interrupt handler never covers a byte
// that is not there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quillon {

template <std::size_t size>
class ByteRing {
 public:
  // Stores at the head and moves it on; what is stored must fit in the free part.
  void Store(uint8_t byte) {
    bytes[head] = byte;
    head = Advanced(head, 1);
  }
  void Store(std::string_view text) {
    const std::size_t first = std::min(text.size(), size - head);
    std::memcpy(bytes + head, text.data(), first);
    std::memcpy(bytes, text.data() + first, text.size() - first);
    head = Advanced(head, text.size());
  }
  // Takes from the tail, oldest first, and moves it on; what is taken must be there.
  uint8_t Take() {
    const uint8_t byte = bytes[tail];
    tail = Advanced(tail, 1);
    return byte;
  }
  void Take(char* to, std::size_t count) {
    const std::size_t first = std::min(count, size - tail);
    std::memcpy(to, bytes + tail, first);
    std::memcpy(to + first, bytes, count - first);
    tail = Advanced(tail, count);
  }
  void Empty() { head = tail = 0; }

 private:
  static uint16_t Advanced(uint16_t at, std::size_t by) { return uint16_t((at + by) % size); }

  uint8_t bytes[size] = {};
  uint16_t head = 0;
  uint16_t tail = 0;
};

}  // namespace quillon
