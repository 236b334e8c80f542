#pragma once
// Telnet framing: the caller's bytes with the protocol's commands taken out, and the UART's
// bytes with IAC doubled. Options are answered so that a client never waits: the door does
// ECHO, SUPPRESS-GO-AHEAD and BINARY on its side and takes BINARY and SUPPRESS-GO-AHEAD from
// the client; everything else is refused, and sub-negotiations are skipped whole. A request
// that would change nothing is not answered, so two sides never loop. A sub-negotiation that
// has not ended after `longestSubnegotiation` bytes is dropped and what follows is data again:
// a client that never sends IAC SE cannot swallow the caller's keys.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/host/wire/line_filter.h"

namespace quillon {

namespace telnet {
constexpr uint8_t se = 240;
constexpr uint8_t sb = 250;
constexpr uint8_t will = 251;
constexpr uint8_t wont = 252;
constexpr uint8_t doOption = 253;
constexpr uint8_t dont = 254;
constexpr uint8_t iac = 255;

constexpr uint8_t binary = 0;
constexpr uint8_t echo = 1;
constexpr uint8_t suppressGoAhead = 3;
constexpr uint8_t windowSize = 31;

// Far more than any option a client sends (a window size takes 4 bytes, a terminal type a
// few dozen, an environment a few hundred).
constexpr size_t longestSubnegotiation = 4096;
}  // namespace telnet

class TelnetFraming : public LineFilter {
 public:
  // `negotiate`: the door opens the session itself (a connection it accepted), offering
  // WILL ECHO, WILL SUPPRESS-GO-AHEAD, WILL BINARY and DO BINARY, so that a standard client
  // goes to character mode without local echo. A connection handed over by a BBS was
  // negotiated by the BBS: then the door only answers.
  explicit TelnetFraming(bool negotiates) : negotiate(negotiates) {}

  void Opening(std::string& toLine) override;
  void Arrived(std::string_view bytes, std::string& toUart, std::string& toLine) override;
  void Leaving(std::string_view bytes, std::string& toLine) override;

 private:
  enum class State { data, command, option, subnegotiation, subnegotiationCommand };
  // One side of an option: on, and whether our last request for it is still unanswered.
  struct Side {
    bool on = false;
    bool asked = false;
  };

  void Request(uint8_t verb, uint8_t option, std::string& toLine);
  void Answer(uint8_t verb, uint8_t option, std::string& toLine);
  // A byte outside any command, and one of a sub-negotiation.
  void Data(uint8_t byte, std::string& toUart);
  void Subnegotiation(uint8_t byte, std::string& toUart);

  const bool negotiate;
  State state = State::data;
  uint8_t verb = 0;                // WILL, WONT, DO or DONT awaiting its option
  size_t subnegotiated = 0;        // bytes of the sub-negotiation under way
  bool afterCr = false;            // a NUL or LF right after CR belongs to it
  std::array<Side, 256> ours{};    // options the door does
  std::array<Side, 256> theirs{};  // options the client does
};

}  // namespace quillon
