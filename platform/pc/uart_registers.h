#pragma once
// The 8250/16450's registers: offsets from a COM port's base address and the bits in each, as
// the datasheet names them. The UART model answers by them and the serial driver programs by
// them, so a bit means one thing on both sides of the port.
#include <cstdint>

namespace quillon {

// Register offsets from the base port.
constexpr uint16_t uartRbr = 0;  // read, DLAB clear
constexpr uint16_t uartThr = 0;  // write, DLAB clear
constexpr uint16_t uartDll = 0;  // DLAB set
constexpr uint16_t uartIer = 1;  // DLAB clear
constexpr uint16_t uartDlm = 1;  // DLAB set
constexpr uint16_t uartIir = 2;  // read
constexpr uint16_t uartFcr = 2;  // write: a 16550's FIFO control, ignored here
constexpr uint16_t uartLcr = 3;
constexpr uint16_t uartMcr = 4;
constexpr uint16_t uartLsr = 5;
constexpr uint16_t uartMsr = 6;
constexpr uint16_t uartScr = 7;
constexpr uint16_t uartRegisterCount = 8;

// IER
constexpr uint8_t ierReceivedData = 0x01;
constexpr uint8_t ierThrEmpty = 0x02;
constexpr uint8_t ierLineStatus = 0x04;
constexpr uint8_t ierModemStatus = 0x08;
constexpr uint8_t ierMask = 0x0F;

// IIR: bit 0 clear while an interrupt is pending; bits 1-2 name the highest one.
constexpr uint8_t iirNoInterrupt = 0x01;
constexpr uint8_t iirModemStatus = 0x00;
constexpr uint8_t iirThrEmpty = 0x02;
constexpr uint8_t iirReceivedData = 0x04;
constexpr uint8_t iirLineStatus = 0x06;

// LCR
constexpr uint8_t lcrWordLengthMask = 0x03;  // 5 + value data bits
constexpr uint8_t lcrTwoStopBits = 0x04;     // 1.5 with 5 data bits
constexpr uint8_t lcrParityEnable = 0x08;
constexpr uint8_t lcrEvenParity = 0x10;
constexpr uint8_t lcrStickParity = 0x20;
constexpr uint8_t lcrBreak = 0x40;
constexpr uint8_t lcrDlab = 0x80;

// MCR
constexpr uint8_t mcrDtr = 0x01;
constexpr uint8_t mcrRts = 0x02;
constexpr uint8_t mcrOut1 = 0x04;
constexpr uint8_t mcrOut2 = 0x08;  // on a PC, gates the UART's interrupt onto its IRQ line
constexpr uint8_t mcrLoopback = 0x10;
constexpr uint8_t mcrMask = 0x1F;

// LSR
constexpr uint8_t lsrDataReady = 0x01;
constexpr uint8_t lsrOverrun = 0x02;
constexpr uint8_t lsrParityError = 0x04;
constexpr uint8_t lsrFramingError = 0x08;
constexpr uint8_t lsrBreak = 0x10;
constexpr uint8_t lsrThrEmpty = 0x20;
constexpr uint8_t lsrTransmitterEmpty = 0x40;
constexpr uint8_t lsrErrors = lsrOverrun | lsrParityError | lsrFramingError | lsrBreak;

// MSR: deltas in bits 0-3 (cleared by reading), the lines in bits 4-7.
constexpr uint8_t msrDeltaCts = 0x01;
constexpr uint8_t msrDeltaDsr = 0x02;
constexpr uint8_t msrTrailingEdgeRi = 0x04;
constexpr uint8_t msrDeltaDcd = 0x08;
constexpr uint8_t msrCts = 0x10;
constexpr uint8_t msrDsr = 0x20;
constexpr uint8_t msrRi = 0x40;
constexpr uint8_t msrDcd = 0x80;
constexpr uint8_t msrDeltas = 0x0F;
constexpr uint8_t msrLines = 0xF0;
constexpr uint8_t modemAllUp = msrDcd | msrDsr | msrCts;  // a connected line (RI stays low)

}  // namespace quillon
