// What the main flow does with an open port: queue text, take received bytes, read the
// counts and the modem status, hold and release the port. The rings' counts change only with
// interrupts disabled, since the service pass changes them too.
#include <algorithm>

#include "remote/serial/driver_state.h"

namespace quillon {

// Each operation turns a port number into a slot, works on that slot's block in memory and reports
// through its last argument; output arguments keep their old values when the call fails. Those
// that need a running port go through OpenSlot, while CTS flow uses AssignSlot and can therefore
// be set before the port is opened. Text is copied to and from the rings here, but bytes reach or
// leave the UART only in the service pass, which WritePort starts on an idle port and ResumePort
// schedules.
void SetCtsFlow(int16_t port, bool on, int16_t& result) {
  int8_t slot = noSlot;
  result = AssignSlot(port, slot);
  if (result == PortOk) serialDriver.ports[slot].ctsFlow = on;
}

void GetModemStatus(int16_t port, int16_t& dcd, int16_t& ri, int16_t& dsr, int16_t& cts,
                    int16_t& deltaDcd, int16_t& trailingEdgeRi, int16_t& deltaDsr,
                    int16_t& deltaCts, int16_t& result) {
  int8_t slot = noSlot;
  result = OpenSlot(port, slot);
  if (result != PortOk) return;
  uint8_t status = serialDriver.ports[slot].lastModemStatus;
  // Listed from bit 0 up, so that the loop pairs each pointer with its bit: a status of 30h sets
  // cts and dsr to 1 and the other six to 0.
  int16_t* bits[] = {&deltaCts, &deltaDsr, &trailingEdgeRi, &deltaDcd, &cts, &dsr, &ri, &dcd};
  for (int bit = 0; bit < 8; ++bit) *bits[bit] = int16_t(status >> bit & 1);
}

void GetIrqSilent(int16_t port, bool& silent, int16_t& result) {
  int8_t slot = noSlot;
  result = OpenSlot(port, slot);
  if (result == PortOk) silent = serialDriver.ports[slot].irqSilent;
}

void GetReceiveCount(int16_t port, uint16_t& count, int16_t& result) {
  int8_t slot = noSlot;
  result = OpenSlot(port, slot);
  if (result == PortOk) count = serialDriver.ports[slot].rxCount;
}

void GetTransmitCounts(int16_t port, uint16_t& sent, uint16_t& queued, int16_t& result) {
  int8_t slot = noSlot;
  result = OpenSlot(port, slot);
  if (result != PortOk) return;
  PortBlock& block = serialDriver.ports[slot];
  InterruptsOff off;
  // Read and cleared under one guard; a byte sent between the two steps would otherwise never be
  // counted.
  sent = block.sentCount;
  block.sentCount = 0;
  queued = block.txCount;
}

std::string ReadPort(int16_t port, int16_t maximum, int16_t& result) {
  int8_t slot = noSlot;
  result = OpenSlot(port, slot);
  if (result != PortOk) return {};
  PortBlock& block = serialDriver.ports[slot];
  int count = std::min({int(maximum), readPortLimit, int(block.rxCount)});
  std::string text;
  if (count <= 0) return text;
  text.resize(std::size_t(count));
  block.rxBuffer.Take(text.data(), std::size_t(count));
  InterruptsOff off;
  block.rxCount = uint16_t(block.rxCount - count);
  return text;
}

void WritePort(int16_t port, const std::string& text, int16_t& result) {
  int8_t slot = noSlot;
  result = OpenSlot(port, slot);
  if (result != PortOk) return;
  PortBlock& block = serialDriver.ports[slot];
  bool wasIdle = block.txCount == 0;
  if (block.txCount + text.size() > std::size_t(serialBufferSize)) {
    result = TransmitBufferFull;
    return;
  }
  if (text.empty()) return;
  // The bytes are stored before they are counted, so the service pass never sends a byte
  // that is not there yet.
  const int count = int(text.size());
  block.txBuffer.Store(text);
  {
    InterruptsOff off;
    block.txCount = uint16_t(block.txCount + count);
  }
  // Later bytes follow on transmitter-empty interrupts.
  if (wasIdle) ForcedService(slot);
}

void SuspendPort(int16_t port, int16_t& result) {
  int8_t slot = noSlot;
  result = OpenSlot(port, slot);
  if (result == PortOk) serialDriver.ports[slot].suspended = true;
}

void ResumePort(int16_t port, int16_t& result) {
  int8_t slot = noSlot;
  result = OpenSlot(port, slot);
  if (result != PortOk) return;
  InterruptsOff off;
  PortBlock& block = serialDriver.ports[slot];
  block.suspended = false;
  // TickSlot counts this down to 0 and then forces a service pass.
  block.retryTicks = 1;
}

}  // namespace quillon
