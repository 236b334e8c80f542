#pragma once
// The 8250/16450 registers the driver programs, as offsets from the UART's base address.
#include <cstdint>

#include "platform/pc/uart_registers.h"

namespace quillon {

constexpr uint16_t uartData = 0;             // RBR read, THR write
constexpr uint16_t uartDivisorLow = 0;       // DLL while DLAB is set
constexpr uint16_t uartDivisorHigh = 1;      // DLM while DLAB is set
constexpr uint16_t uartInterruptEnable = 1;  // IER
constexpr uint16_t uartInterruptId = 2;      // IIR
constexpr uint16_t uartLineControl = 3;      // LCR
constexpr uint16_t uartModemControl = 4;     // MCR
constexpr uint16_t uartLineStatus = 5;       // LSR
constexpr uint16_t uartModemStatus = 6;      // MSR
constexpr uint16_t uartScratch = 7;          // SCR

// IER: received data, transmitter empty, line status and modem status interrupts.
constexpr uint8_t ierAllInterrupts = 0x0F;

// IIR bit 0 is clear while an interrupt is pending.
constexpr uint8_t iirNoInterruptPending = 0x01;

// LCR: word length 5-8 in bits 0-1, one or two stop bits in bit 2, parity in bits 3-5.
constexpr uint8_t lcrStopBitsShift = 2;
constexpr uint8_t lcrParityNone = 0x00;
constexpr uint8_t lcrParityOdd = 0x08;
constexpr uint8_t lcrParityEven = 0x18;
constexpr uint8_t lcrParityMark = 0x28;
constexpr uint8_t lcrParitySpace = 0x38;
constexpr uint8_t lcrDivisorLatch = 0x80;  // DLAB

// MCR: DTR, RTS and OUT2 (which lets the UART's interrupt reach the PIC).
constexpr uint8_t mcrDtrRtsOut2 = 0x0B;

// LSR bit 7 is never set by a real 8250; an address with nothing behind it reads FFh.
constexpr uint8_t lsrNoUart = 0x80;

// Written to the scratch register and the divisor latch to see that a UART keeps them.
constexpr uint8_t probePatterns[] = {0x55, 0xAA};

// The divisor latch runs from a 1.8432 MHz clock: divisor = 115200 / rate.
constexpr uint32_t uartClockRate = 115200;

}  // namespace quillon
