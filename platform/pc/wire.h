#pragma once
// The far side of a UART: the line its bytes go out on and come in from, and the modem at the
// other end. The UART calls its wire with the machine lock held, so these calls never block:
// a wire that talks to the host hands the work to a thread of its own.
//
// The wire's side of the conversation, always with the machine lock held (MachineGuard):
//   uart->Receive(byte)         a byte arrives from the line; false: the receiver is full,
//                               retry after ReceiverReady()
//   SetModemLines(wire, lines)  DCD, RI, DSR and CTS changed (MSR bits msrDcd ... msrCts)
//   uart->WireReady()           the wire takes bytes again after refusing one
#include <cstdint>
#include <deque>

#include "platform/pc/cpu.h"

namespace quillon {

struct Uart8250;

class Wire {
 public:
  virtual ~Wire() = default;

  // The UART shifts a byte out. False when the wire cannot take it now: the byte stays in
  // THR (THRE clear) until the wire calls uart->WireReady().
  virtual bool Transmit(uint8_t byte) QUILLON_REQUIRES(machineLock) = 0;
  // DTR and RTS (MCR bits mcrDtr, mcrRts) after every change; both drop in loopback.
  virtual void SetControlLines(uint8_t mcrLines) QUILLON_REQUIRES(machineLock) { (void)mcrLines; }
  // The divisor latch and LCR after every change, for a wire with a real line speed.
  virtual void SetLineSettings(uint16_t divisor, uint8_t lcr) QUILLON_REQUIRES(machineLock) {
    (void)divisor;
    (void)lcr;
  }
  // The receiver has room again after refusing a byte.
  virtual void ReceiverReady() QUILLON_REQUIRES(machineLock) {}

  // The UART it is attached to, or none yet.
  Uart8250* uart QUILLON_GUARDED_BY(machineLock) = nullptr;
  // As MSR bits 4-7; 0 = no modem (carrier absent).
  uint8_t modemLines QUILLON_GUARDED_BY(machineLock) = 0;
};

// Sets the wire's modem lines and passes them to its UART (machine lock held).
void SetModemLines(Wire& wire, uint8_t lines) QUILLON_REQUIRES(machineLock);
// Hands the bytes waiting for the wire's UART over, oldest first, until it refuses one
// (machine lock held).
void DeliverWaiting(Wire& wire, std::deque<uint8_t>& waiting) QUILLON_REQUIRES(machineLock);

}  // namespace quillon
