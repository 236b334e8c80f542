#include "platform/host/wire/telnet.h"

namespace quillon {

namespace {

constexpr uint8_t nul = 0x00;
constexpr uint8_t lineFeed = 0x0A;
constexpr uint8_t carriageReturn = 0x0D;

bool WeDo(uint8_t option) {
  return option == telnet::echo || option == telnet::suppressGoAhead || option == telnet::binary;
}

bool TheyMay(uint8_t option) {
  return option == telnet::binary || option == telnet::suppressGoAhead;
}

void Send(std::string& toLine, uint8_t verb, uint8_t option) {
  toLine += char(telnet::iac);
  toLine += char(verb);
  toLine += char(option);
}

}  // namespace

void TelnetFraming::Opening(std::string& toLine) {
  if (!negotiate) return;
  Request(telnet::will, telnet::echo, toLine);
  Request(telnet::will, telnet::suppressGoAhead, toLine);
  Request(telnet::will, telnet::binary, toLine);
  Request(telnet::doOption, telnet::binary, toLine);
}

void TelnetFraming::Request(uint8_t requestVerb, uint8_t option, std::string& toLine) {
  Side& side = requestVerb == telnet::will ? ours[option] : theirs[option];
  side.asked = true;
  Send(toLine, requestVerb, option);
}

// RFC 1143 in its simple form: a side is switched as asked when the door allows it, and the
// change is confirmed unless it answers the door's own request; a refused or needless request
// is answered only when it asks for something the door will not do.
void TelnetFraming::Answer(uint8_t receivedVerb, uint8_t option, std::string& toLine) {
  const bool forUs = receivedVerb == telnet::doOption || receivedVerb == telnet::dont;
  const bool wantsOn = receivedVerb == telnet::doOption || receivedVerb == telnet::will;
  Side& side = forUs ? ours[option] : theirs[option];
  const bool allowed = forUs ? WeDo(option) : TheyMay(option);
  const bool wasAsked = side.asked;
  side.asked = false;
  if (wantsOn && !allowed) {
    side.on = false;
    Send(toLine, forUs ? telnet::wont : telnet::dont, option);
    return;
  }
  if (side.on == wantsOn) return;
  side.on = wantsOn;
  if (wasAsked) return;
  if (forUs) Send(toLine, wantsOn ? telnet::will : telnet::wont, option);
  else Send(toLine, wantsOn ? telnet::doOption : telnet::dont, option);
}

void TelnetFraming::Data(uint8_t byte, std::string& toUart) {
  if (byte == telnet::iac) {
    state = State::command;
    return;
  }
  // Enter arrives as CR NUL or CR LF: the door sees CR.
  if (afterCr && (byte == nul || byte == lineFeed)) {
    afterCr = false;
    return;
  }
  afterCr = byte == carriageReturn;
  toUart += char(byte);
}

// IAC IAC is a data byte of the sub-negotiation; IAC SE ends it. One that has not ended at its
// size is dropped: this byte and the ones after it are the caller's again.
void TelnetFraming::Subnegotiation(uint8_t byte, std::string& toUart) {
  const bool afterIac = state == State::subnegotiationCommand;
  if (afterIac && byte == telnet::se) {
    state = State::data;
    return;
  }
  if (++subnegotiated > telnet::longestSubnegotiation) {
    state = State::data;
    afterCr = false;
    Data(byte, toUart);
    return;
  }
  state = !afterIac && byte == telnet::iac ? State::subnegotiationCommand : State::subnegotiation;
}

void TelnetFraming::Arrived(std::string_view bytes, std::string& toUart, std::string& toLine) {
  for (char c : bytes) {
    const uint8_t byte = uint8_t(c);
    switch (state) {
      case State::data: Data(byte, toUart); break;
      case State::command:
        state = State::data;
        if (byte == telnet::iac) {
          afterCr = false;
          toUart += c;
        } else if (byte >= telnet::will) {
          verb = byte;
          state = State::option;
        } else if (byte == telnet::sb) {
          state = State::subnegotiation;
          subnegotiated = 0;
        }
        // Any other command (NOP, GA, AYT, a break) means nothing to a door.
        break;
      case State::option:
        Answer(verb, byte, toLine);
        state = State::data;
        break;
      case State::subnegotiation:
      case State::subnegotiationCommand: Subnegotiation(byte, toUart); break;
    }
  }
}

void TelnetFraming::Leaving(std::string_view bytes, std::string& toLine) {
  for (char c : bytes) {
    toLine += c;
    if (uint8_t(c) == telnet::iac) toLine += c;
  }
}

}  // namespace quillon
