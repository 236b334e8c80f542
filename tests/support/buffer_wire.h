#pragma once
// A wire whose far side is this process: a test or a benchmark plays the caller through it.
// Each operation takes the machine lock and wakes the program when an interrupt may follow.
//
//   BufferWire line;
//   AttachWire(1, line);              // COM1
//   line.SetLines(modemAllUp);        // the caller is on line: DCD, DSR, CTS
//   line.Send("hello");               // the caller types
//   std::string got = line.TakeSent();  // what the UART has sent so far
//   line.SetLines(0);                 // the caller hangs up
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/pc/wire.h"

namespace quillon {

class BufferWire : public Wire {
 public:
  ~BufferWire() override;

  // Bytes from the caller; those the UART cannot take yet wait here, in order.
  void Send(std::string_view bytes) QUILLON_EXCLUDES(machineLock);
  // What the UART has sent since the last call.
  std::string TakeSent() QUILLON_EXCLUDES(machineLock);
  // DCD, RI, DSR and CTS as MSR bits (msrDcd | msrRi | msrDsr | msrCts).
  void SetLines(uint8_t lines) QUILLON_EXCLUDES(machineLock);
  // DTR and RTS as the UART drives them (mcrDtr | mcrRts).
  uint8_t ControlLines() QUILLON_EXCLUDES(machineLock);
  // Bytes sent by the caller that the UART has not taken yet.
  size_t Waiting() QUILLON_EXCLUDES(machineLock);
  // While held, the wire refuses bytes, as a line whose host buffer is full.
  void HoldTransmit(bool hold) QUILLON_EXCLUDES(machineLock);
  // While held, takes `count` more bytes, as a slow line does as its buffer empties.
  void PassBytes(size_t count) QUILLON_EXCLUDES(machineLock);

  bool Transmit(uint8_t byte) override QUILLON_REQUIRES(machineLock);
  void SetControlLines(uint8_t mcrLines) override QUILLON_REQUIRES(machineLock) {
    controlLines = mcrLines;
  }
  void ReceiverReady() override QUILLON_REQUIRES(machineLock);

 private:
  std::deque<uint8_t> toUart QUILLON_GUARDED_BY(machineLock);
  std::string sent QUILLON_GUARDED_BY(machineLock);
  uint8_t controlLines QUILLON_GUARDED_BY(machineLock) = 0;
  bool held QUILLON_GUARDED_BY(machineLock) = false;
  size_t passing QUILLON_GUARDED_BY(machineLock) = 0;  // bytes taken while held
};

}  // namespace quillon
