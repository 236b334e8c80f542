#pragma once
// The 8250/16450 UART of each COM port (no FIFO). Its far side, the line and the modem, is a
// Wire; with none attached the port has no modem: no carrier, and what it sends goes nowhere.
#include <chrono>
#include <cstdint>

#include "platform/pc/io_bus.h"
#include "platform/pc/uart_registers.h"
#include "platform/pc/wire.h"

namespace quillon {

// The board: COM1-COM4 at the BIOS data area's addresses, on these IRQ lines.
constexpr int comPortCount = 4;
constexpr uint8_t comIrqs[comPortCount] = {4, 3, 4, 3};

// Divisor 1 is 115200 bit/s (1.8432 MHz / 16).
constexpr uint32_t uartBaseRate = 115200;

// One character on the line: start bit, data bits, parity, stop bits at the divisor's rate.
std::chrono::nanoseconds CharacterTime(uint16_t divisor, uint8_t lcr);

// A byte from the line waiting for RBR, and when it arrived.
struct LineByte {
  uint8_t byte = 0;
  std::chrono::steady_clock::time_point arrival{};
};

struct Uart8250 : PortDevice {
  // Registers, as the datasheet names them.
  uint8_t rbr QUILLON_GUARDED_BY(machineLock) = 0;
  uint8_t thr QUILLON_GUARDED_BY(machineLock) = 0;
  uint8_t ier QUILLON_GUARDED_BY(machineLock) = 0;
  uint8_t lcr QUILLON_GUARDED_BY(machineLock) = 0;
  uint8_t mcr QUILLON_GUARDED_BY(machineLock) = 0;
  uint8_t lsr QUILLON_GUARDED_BY(machineLock) = 0;
  uint8_t msr QUILLON_GUARDED_BY(machineLock) = 0;
  uint8_t scr QUILLON_GUARDED_BY(machineLock) = 0;
  uint16_t divisor QUILLON_GUARDED_BY(machineLock) = 0;  // DLM:DLL; 0 divides by 65536

  // Hidden state.
  // THR-empty interrupt pending: set when THR empties (or ETBEI is enabled while it is
  // empty), cleared by a THR write or an IIR read that reports it.
  bool thrInterrupt QUILLON_GUARDED_BY(machineLock) = false;
  bool thrHeld QUILLON_GUARDED_BY(machineLock) = false;  // THR waits for the wire to take it
  // The wire's DCD, RI, DSR, CTS (MSR bits 4-7).
  uint8_t modemInputs QUILLON_GUARDED_BY(machineLock) = 0;
  // Bytes that arrived while RBR was full, oldest first. One that has waited more than two
  // character times overwrites RBR (overrun), as the receiver shift register would. That is
  // decided only at safe points with interrupts enabled, after the pending ones were taken, so
  // a port whose interrupt is serviced loses nothing however late the program's thread runs.
  static constexpr int lineQueueSize = 256;
  LineByte lineQueue[lineQueueSize] QUILLON_GUARDED_BY(machineLock);
  int lineHead QUILLON_GUARDED_BY(machineLock) = 0;
  int lineCount QUILLON_GUARDED_BY(machineLock) = 0;
  // The wire has bytes the receiver could not take.
  bool receiveRefused QUILLON_GUARDED_BY(machineLock) = false;
  // The program has set divisor or LCR since power-on.
  bool lineProgrammed QUILLON_GUARDED_BY(machineLock) = false;
  int comIndex QUILLON_GUARDED_BY(machineLock) = 0;  // 0-3: COM1-COM4
  Wire* wire QUILLON_GUARDED_BY(machineLock) = nullptr;

  // Power-on values; keeps the wire.
  void Reset() QUILLON_REQUIRES(machineLock);
  uint8_t Read(uint16_t offset) override QUILLON_REQUIRES(machineLock);
  void Write(uint16_t offset, uint8_t value) override QUILLON_REQUIRES(machineLock);

  // The wire's side (machine lock held); see wire.h.
  bool Receive(uint8_t byte) QUILLON_REQUIRES(machineLock);
  void SetModemInputs(uint8_t lines) QUILLON_REQUIRES(machineLock);
  void WireReady() QUILLON_REQUIRES(machineLock);

  // Time passes: with `serviceChance` (the program could have taken this UART's interrupt just
  // now) bytes kept waiting too long overrun RBR.
  void Clock(std::chrono::steady_clock::time_point now, bool serviceChance)
      QUILLON_REQUIRES(machineLock);
  // The next time Clock has something to do, or time_point::max().
  std::chrono::steady_clock::time_point NextDeadline(bool serviceChance) const
      QUILLON_REQUIRES(machineLock);

  uint8_t InterruptIdentification() const QUILLON_REQUIRES(machineLock);
  void UpdateIrq() QUILLON_REQUIRES(machineLock);

  // Connects `to` (machine lock held; the UART has no wire).
  void Bind(Wire& to) QUILLON_REQUIRES(machineLock);
  void Unbind() QUILLON_REQUIRES(machineLock);

 private:
  void WriteThr(uint8_t value) QUILLON_REQUIRES(machineLock);
  void WriteIer(uint8_t value) QUILLON_REQUIRES(machineLock);
  void WriteMcr(uint8_t value) QUILLON_REQUIRES(machineLock);
  void LineSettingsChanged() QUILLON_REQUIRES(machineLock);
  void UpdateModemStatus() QUILLON_REQUIRES(machineLock);
  void HandOver() QUILLON_REQUIRES(machineLock);
  void CheckTransmitter() QUILLON_REQUIRES(machineLock);
  bool Arrive(uint8_t byte) QUILLON_REQUIRES(machineLock);
  void TakeFromLine() QUILLON_REQUIRES(machineLock);
  void NotifyReceiverReady() QUILLON_REQUIRES(machineLock);
  uint8_t ReadRbr() QUILLON_REQUIRES(machineLock);
  uint8_t ReadIir() QUILLON_REQUIRES(machineLock);
  uint8_t ReadLsr() QUILLON_REQUIRES(machineLock);
  uint8_t ReadMsr() QUILLON_REQUIRES(machineLock);
};

extern Uart8250 uarts[comPortCount];  // COM1-COM4

// Power-on state of all four, mapped at their ports; wires are detached (and a wire waiting
// for the first opened port is forgotten). Machine lock held.
void ResetUarts() QUILLON_REQUIRES(machineLock);

// COM n (1-4) talks through `wire` from now on: its modem lines appear in MSR, what it sends
// goes to the wire. Each of these takes the machine lock.
void AttachWire(int com, Wire& wire) QUILLON_EXCLUDES(machineLock);
void DetachWire(Wire& wire) QUILLON_EXCLUDES(machineLock);
// `wire` goes to the first COM port whose MCR gets DTR or OUT2 set (the port the program
// opens), since the host does not know which one the program will use.
void AttachWireOnOpen(Wire& wire) QUILLON_EXCLUDES(machineLock);

// For the CPU (machine lock held, except UartsNeedClock, a lock-free check): at safe points
// while some UART's receiver waits on time, and in waits for its next deadline. `serviceChance`:
// the interrupt flag is set and the pending requests were taken.
bool UartsNeedClock();
// Some UART has an interrupt pending that nobody has serviced: a driver whose interrupt was
// lost finds it on a timer tick (machine lock held).
bool UartsAwaitService() QUILLON_REQUIRES(machineLock);
void UartsClock(bool serviceChance) QUILLON_REQUIRES(machineLock);
std::chrono::steady_clock::time_point UartsNextDeadline(bool serviceChance)
    QUILLON_REQUIRES(machineLock);

}  // namespace quillon
