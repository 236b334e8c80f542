#include "output/caller_port.h"

#include "remote/remote_channel.h"
#include "remote/serial/serial_driver.h"

namespace quillon {

void WritePortCharacter(char character) {
  const std::string text(1, character);
  int16_t result = PortOk;
  WritePort(CallerPort(), text, result);
  // A full transmit buffer would lose the character; this rare case waits for room instead.
  if (result == TransmitBufferFull) SendToCaller(text);
}

}  // namespace quillon
