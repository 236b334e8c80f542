#pragma once
// A text field of exactly n bytes: zero bytes until first assigned, then blank-padded or cut.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

template <size_t n>
struct FixedText {
  std::array<char, n> bytes{};

  FixedText& operator=(std::string_view text) {
    for (size_t i = 0; i < n; ++i) bytes[i] = i < text.size() ? text[i] : ' ';
    return *this;
  }
  // All n bytes, padding included.
  std::string Text() const { return std::string(bytes.data(), n); }
};
