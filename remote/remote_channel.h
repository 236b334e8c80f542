#pragma once
// The door's view of the caller's modem line. In local mode nothing is sent or read.
#include <cstdint>
#include <string>

#include "quillon/input.h"

namespace quillon {

// Opens the port of the session (`comPort`, `baudRate` or `lockedBaud`, `dataBits`) with CTS
// flow control. The option words "IRQ=n" and "ADDR=&Hhhh" (either may be empty) move the
// port first when both give a number. A port that cannot be opened ends the program with a
// message on the local screen and nothing written back.
void OpenRemotePort(const std::string& irqOption, const std::string& addressOption);

// Switches CTS flow control off and closes the port; the results are not looked at.
void CloseRemotePort();

// The driver's port number: `comPort` rounded.
int16_t CallerPort();

// How long the transmit buffer may stay full, with the carrier present, before the caller
// counts as gone.
constexpr double stalledLineSeconds = 60;

}  // namespace quillon
