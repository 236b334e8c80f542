#pragma once
// The setting that made the serial driver refuse the caller's port, in words and with where
// it came from ("port speed 57601 from PCBOARD.SYS bytes 13-17"), for the line that follows
// "Error -2 opening comm port" or "Not able to set new IRQ and Address".
#include <cstdint>
#include <string>

namespace quillon {

// `irqOption`: the IRQ= word the port opening was given.
std::string PortFailureCause(int16_t result, const std::string& irqOption);

// Where the caller's port is: "address 3F8h (IRQ 4)".
std::string PortPlace();

}  // namespace quillon
