#pragma once
// A filter between a wire's descriptor and its UART, for a far side that does not speak the
// plain bytes of a serial line (a telnet client, a UTF-8 terminal). A wire applies its filters
// with the machine lock held, the one nearest the descriptor first for what arrives and last
// for what leaves. A filter keeps whatever state a sequence split across reads needs.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

class LineFilter {
 public:
  virtual ~LineFilter() = default;

  // What goes out on the line before anything the UART sends.
  virtual void Opening(std::string& toLine) { (void)toLine; }
  // Bytes that arrived on the line: what the UART is to receive is appended to `toUart`, and
  // an answer for the far side, sent as it stands, to `toLine`.
  virtual void Arrived(std::string_view bytes, std::string& toUart, std::string& toLine) = 0;
  // Bytes the UART sent: what goes out on the line is appended to `toLine`.
  virtual void Leaving(std::string_view bytes, std::string& toLine) = 0;
};

}  // namespace quillon
