#pragma once
// The interrupt-driven driver of the caller's serial port (8250/16450 UART). Logical port
// numbers 1-16 share two port slots; each slot has an 8192-byte receive ring and an 8192-byte
// transmit ring that the UART interrupt and a timer-tick hook fill and drain. Every operation
// reports its result code through its last argument; the driver prints nothing.
#include <cstdint>
#include <string>

namespace quillon {

constexpr int16_t PortOk = 0;
constexpr int16_t BadPortNumber = -1;  // port number outside 1..16
constexpr int16_t BadBaudRate = -2;    // baud code not in the rate table
constexpr int16_t BadParity = -3;      // parity code above 4
constexpr int16_t BadStopBits = -4;    // stop bits not 1 or 2
constexpr int16_t BadDataBits = -5;    // data bits not 5..8
constexpr int16_t PortNotOpen = -7;
constexpr int16_t TransmitBufferFull = -8;  // the text does not fit in the free part
constexpr int16_t NoUart = -9;              // no UART answers at the port's address (LSR
                                            // reads FFh, or the scratch register or divisor
                                            // latch does not keep what is written)
constexpr int16_t BadIrq = -14;             // IRQ outside 0..15
constexpr int16_t NoFreeSlot = -26;         // both slots are taken by other port numbers

constexpr int serialBufferSize = 8192;  // each ring, receive and transmit
constexpr int readPortLimit = 1024;     // most bytes one ReadPort returns

// Parity codes of OpenPort.
constexpr int16_t parityNone = 0;
constexpr int16_t parityOdd = 1;
constexpr int16_t parityEven = 2;
constexpr int16_t parityMark = 3;
constexpr int16_t paritySpace = 4;

// The one-time set-up: the end-of-program uninstall, the PS/2 check and the BIOS COM port
// addresses. Every operation but UsePs2Addresses runs it first; the local screen's first
// window operation runs it too.
void InitialiseSerialDriver();

// Ports 3-8 at the PS/2 addresses (3220h ... 5228h) and IRQ 3 for ports 2-16.
void UsePs2Addresses();
// The address and IRQ the port's next OpenPort uses; the UART is not touched.
void SetPortAddress(int16_t port, uint16_t address, int16_t irq, int16_t& result);

// Baud codes: 50, 75, 110, 134, 150, 300, 600, 1200, 1800, 2000, 2400, 4800, 9600, 14400,
// 19200, and -384, -576, -1152 for 38400, 57600 and 115200 (the rate divided by 100).
void OpenPort(int16_t port, int16_t baudCode, int16_t parity, int16_t stopBits, int16_t dataBits,
              int16_t& result);
// Puts the UART back as OpenPort found it and releases the port's interrupt line.
void ClosePort(int16_t port, int16_t& result);

// With CTS flow on, nothing is sent while the modem holds CTS low.
void SetCtsFlow(int16_t port, bool on, int16_t& result);

// The modem status the driver read last (it does not read the UART), one bit each as 0 or 1.
void GetModemStatus(int16_t port, int16_t& dcd, int16_t& ri, int16_t& dsr, int16_t& cts,
                    int16_t& deltaDcd, int16_t& trailingEdgeRi, int16_t& deltaDsr,
                    int16_t& deltaCts, int16_t& result);

// Where the port's UART is and the IRQ it is served on: the values the next OpenPort uses
// until the port is opened, then those of the open.
void GetPortAddress(int16_t port, uint16_t& address, int16_t& irq, int16_t& result);

// True once a timer tick has found bytes waiting for a UART ready to take them before the
// port's IRQ had come even once: the UART interrupts on another line, or not at all. Cleared
// by the next OpenPort.
void GetIrqSilent(int16_t port, bool& silent, int16_t& result);

// Received bytes waiting.
void GetReceiveCount(int16_t port, uint16_t& count, int16_t& result);
// Bytes given to the UART since the last call (the count then starts again from 0), and bytes
// still queued.
void GetTransmitCounts(int16_t port, uint16_t& sent, uint16_t& queued, int16_t& result);

// Up to `maximum` (at most 1024) received bytes, oldest first; empty when none wait.
std::string ReadPort(int16_t port, int16_t maximum, int16_t& result);
// Queues the whole text or, when it does not fit, nothing (TransmitBufferFull).
void WritePort(int16_t port, const std::string& text, int16_t& result);

// A suspended port is left alone: nothing is sent or taken from its UART until ResumePort,
// whose port is serviced on the next timer tick.
void SuspendPort(int16_t port, int16_t& result);
void ResumePort(int16_t port, int16_t& result);

}  // namespace quillon
