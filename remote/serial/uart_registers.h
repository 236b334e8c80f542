#pragma once
// What the driver writes into the 8250/16450's registers beyond their single bits (the
// registers and bits are platform/pc/uart_registers.h's).
#include <cstdint>

#include "platform/pc/uart_registers.h"

namespace quillon {

// IER: received data, transmitter empty, line status and modem status interrupts.
constexpr uint8_t ierAllInterrupts = ierReceivedData | ierThrEmpty | ierLineStatus | ierModemStatus;

// LCR: word length 5-8 in bits 0-1, one or two stop bits in bit 2, parity in bits 3-5.
constexpr uint8_t lcrStopBitsShift = 2;
constexpr uint8_t lcrParityNone = 0x00;
constexpr uint8_t lcrParityOdd = lcrParityEnable;
constexpr uint8_t lcrParityEven = lcrParityEnable | lcrEvenParity;
constexpr uint8_t lcrParityMark = lcrParityEnable | lcrStickParity;
constexpr uint8_t lcrParitySpace = lcrParityEnable | lcrEvenParity | lcrStickParity;

// MCR: DTR, RTS and OUT2 (which lets the UART's interrupt reach the PIC).
constexpr uint8_t mcrDtrRtsOut2 = mcrDtr | mcrRts | mcrOut2;

// LSR bit 7 is never set by a real 8250; an address with nothing behind it reads FFh.
constexpr uint8_t lsrNoUart = 0x80;

// Written to the scratch register and the divisor latch to see that a UART keeps them.
constexpr uint8_t probePatterns[] = {0x55, 0xAA};

// The divisor latch runs from a 1.8432 MHz clock: divisor = 115200 / rate.
constexpr uint32_t uartClockRate = 115200;

}  // namespace quillon
