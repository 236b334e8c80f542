#pragma once
// Terminal settings of a wire's descriptor: raw mode for the run, and for a serial device the
// line speed, framing and modem lines of the UART in front of it.
#include <termios.h>

#include <cstdint>

namespace quillon {

struct SavedTerminal {
  int fd = -1;  // -1: nothing to restore
  termios mode{};
  int modemControl = -1;  // TIOCM bits found at the start, or -1
};

// Raw mode (no echo, no signals, no translation). False, with errno set and `saved` as it
// was, when `fd` is not a terminal or its mode could not be changed.
bool MakeRaw(int fd, SavedTerminal& saved);
// Async-signal-safe. False, with errno set, when the settings could not be put back.
bool RestoreTerminal(const SavedTerminal& saved);

// Speed from the divisor (115200 / divisor, the nearest rate the host has) and framing from
// the LCR: data bits, stop bits, parity (odd, even, mark, space).
void SetLineFraming(termios& mode, uint16_t divisor, uint8_t lcr);
// 0, or errno when the device would not take them.
int ApplyLineSettings(int fd, uint16_t divisor, uint8_t lcr);
// DTR and RTS as MCR bits.
void ApplyControlLines(int fd, uint8_t mcrLines);
// DCD, RI, DSR, CTS as MSR bits; false when the device has no modem lines (a pty).
bool ReadModemLines(int fd, uint8_t& modemLines);

}  // namespace quillon
