/*
 * Queues the caller's bytes until the UART takes them and collects what the UART sends, with an
 * optional hold that makes transmission stall.
 */
#include "tests/support/buffer_wire.h"

#include "platform/pc/cpu.h"
#include "platform/pc/uart8250.h"

namespace quillon {

BufferWire::~BufferWire() { DetachWire(*this); }

void BufferWire::Send(std::string_view bytes) {
  MachineGuard guard;
  toUart.insert(toUart.end(), bytes.begin(), bytes.end());
  DeliverWaiting(*this, toUart);
}

std::string BufferWire::TakeSent() {
  MachineGuard guard;
  std::string taken;
  taken.swap(sent);
  return taken;
}

void BufferWire::SetLines(uint8_t lines) {
  MachineGuard guard;
  SetModemLines(*this, lines);
}

uint8_t BufferWire::ControlLines() {
  MachineGuard guard;
  return controlLines;
}

size_t BufferWire::Waiting() {
  MachineGuard guard;
  return toUart.size();
}

void BufferWire::HoldTransmit(bool hold) {
  MachineGuard guard;
  held = hold;
  // Allowance left from an earlier hold is dropped, so a new hold starts by refusing bytes.
  passing = 0;
  if (!held && uart) uart->WireReady();
}

void BufferWire::PassBytes(size_t count) {
  MachineGuard guard;
  passing += count;
  if (uart) uart->WireReady();
}

// Takes no guard, as the caller already has the lock. After HoldTransmit(true) and PassBytes(3),
// three calls succeed and the fourth returns false.
bool BufferWire::Transmit(uint8_t byte) {
  if (held && passing == 0) return false;
  if (held) --passing;
  sent.push_back(char(byte));
  return true;
}

void BufferWire::ReceiverReady() { DeliverWaiting(*this, toUart); }

}  // namespace quillon
