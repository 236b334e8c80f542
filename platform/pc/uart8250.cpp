/*
 * Models the serial ports register by register and joins each to a Wire. Bytes from the wire enter
 * through Receive, wait in a ring queue and move one at a time into RBR; the program's bytes go
 * from THR through HandOver to the wire or, in loopback, back to the receiver. After a refusal,
 * ReceiverReady tells the wire to go on and WireReady the port. Register accesses that can change
 * an interrupt cause end in UpdateIrq, which derives the IRQ line anew. The port methods expect
 * the machine lock; the attach and detach functions take it themselves.
 */
#include "platform/pc/uart8250.h"

#include <algorithm>
#include <atomic>

#include "platform/pc/bios_data.h"
#include "platform/pc/cpu.h"
#include "platform/pc/machine_clock.h"
#include "platform/pc/pic8259.h"

namespace quillon {

Uart8250 uarts[comPortCount];

namespace {

using TimePoint = MachineClock::TimePoint;

// Power-on divisor: 115200 bit/s, the rate BBSes lock their ports at. The chip leaves the
// latch undefined.
constexpr uint16_t powerOnDivisor = 1;
constexpr int overrunCharacterTimes = 2;

Wire* wireOnOpen QUILLON_GUARDED_BY(machineLock) = nullptr;
std::atomic<uint8_t> clockMask{0};  // UARTs that wait on time, one bit each

// In loopback the modem control outputs feed the modem status inputs.
uint8_t LoopbackLines(uint8_t mcr) {
  return uint8_t((mcr & mcrDtr ? msrDsr : 0) | (mcr & mcrRts ? msrCts : 0) |
                 (mcr & mcrOut1 ? msrRi : 0) | (mcr & mcrOut2 ? msrDcd : 0));
}

// The program opens a port by raising DTR or OUT2.
bool PortOpened(uint8_t mcr) { return mcr & (mcrDtr | mcrOut2); }

uint8_t OutputLines(uint8_t mcr) {
  return mcr & mcrLoopback ? 0 : uint8_t(mcr & (mcrDtr | mcrRts));
}

}  // namespace

std::chrono::nanoseconds CharacterTime(uint16_t divisor, uint8_t lcr) {
  int dataBits = 5 + (lcr & lcrWordLengthMask);
  int parityBits = lcr & lcrParityEnable ? 1 : 0;
  // Counted in half bits, because five data bits with the two-stop setting get one and a half stop
  // bits. Eight data bits, no parity and one stop bit give 2 * (1 + 8 + 0) + 2 = 20 half bits,
  // about 86.8 microseconds at 115200 bit/s.
  int stopHalfBits = !(lcr & lcrTwoStopBits) ? 2 : dataBits == 5 ? 3 : 4;
  int64_t halfBits = 2 * (1 + dataBits + parityBits) + stopHalfBits;
  int64_t rateDivisor = divisor ? divisor : 65536;
  // The product is at most 24 * 65536 * 10^9, about 1.6 * 10^15, which 64 bits hold.
  return std::chrono::nanoseconds(halfBits * rateDivisor * 1'000'000'000 /
                                  (2 * int64_t{uartBaseRate}));
}

void Uart8250::Reset() {
  rbr = 0;
  thr = 0;
  ier = 0;
  lcr = 0;
  mcr = 0;
  lsr = lsrThrEmpty | lsrTransmitterEmpty;
  scr = 0;
  divisor = powerOnDivisor;
  thrInterrupt = false;
  thrHeld = false;
  lineHead = 0;
  lineCount = 0;
  receiveRefused = false;
  lineProgrammed = false;
  // MSR takes the wire's present levels without delta bits, so lines that are already up do not
  // count as changes.
  modemInputs = wire ? wire->modemLines : 0;
  msr = modemInputs;
  if (wire) wire->SetControlLines(0);
  UpdateIrq();
}

uint8_t Uart8250::Read(uint16_t offset) {
  bool dlab = lcr & lcrDlab;
  switch (offset) {
    case uartRbr: return dlab ? uint8_t(divisor) : ReadRbr();
    case uartIer: return dlab ? uint8_t(divisor >> 8) : ier;
    case uartIir: return ReadIir();
    case uartLcr: return lcr;
    case uartMcr: return mcr;
    case uartLsr: return ReadLsr();
    case uartMsr: return ReadMsr();
    case uartScr: return scr;
    default: return 0xFF;
  }
}

void Uart8250::Write(uint16_t offset, uint8_t value) {
  // With DLAB set, the first two offsets reach the halves of the divisor instead of the data and
  // interrupt enable registers.
  bool dlab = lcr & lcrDlab;
  switch (offset) {
    case uartThr:
      if (!dlab) {
        WriteThr(value);
        break;
      }
      divisor = uint16_t((divisor & 0xFF00) | value);
      LineSettingsChanged();
      break;
    case uartIer:
      if (!dlab) {
        WriteIer(value);
        break;
      }
      divisor = uint16_t((divisor & 0x00FF) | value << 8);
      LineSettingsChanged();
      break;
    case uartFcr: break;  // no FIFO
    case uartLcr:
      lcr = value;
      LineSettingsChanged();
      break;
    case uartMcr: WriteMcr(value); break;
    case uartLsr:  // writable only for factory tests
    case uartMsr: break;
    case uartScr: scr = value; break;
    default: break;
  }
  UpdateIrq();
}

void Uart8250::WriteThr(uint8_t value) {
  // A byte written before THR emptied replaces the one still waiting for the wire.
  thr = value;
  // The calls below may set these bits again before the write returns. If the wire refuses the
  // byte, they stay clear until WireReady gets it through.
  lsr = uint8_t(lsr & ~(lsrThrEmpty | lsrTransmitterEmpty));
  thrInterrupt = false;
  thrHeld = true;
  HandOver();
  CheckTransmitter();
}

void Uart8250::WriteIer(uint8_t value) {
  // Only bits that were off before count, so writing the same IER value again raises no new THR
  // interrupt.
  uint8_t enabled = uint8_t(value & ierMask & ~ier);
  ier = value & ierMask;
  // The chip raises THR empty at once when the interrupt is enabled while THR is empty.
  if ((enabled & ierThrEmpty) && (lsr & lsrThrEmpty)) thrInterrupt = true;
}

void Uart8250::WriteMcr(uint8_t value) {
  uint8_t before = mcr;
  mcr = value & mcrMask;
  // A wire left by AttachWireOnOpen goes to the first unbound port that is opened. The new value
  // is already in mcr, so Bind passes the raised lines on.
  if (!wire && wireOnOpen && PortOpened(mcr)) {
    Wire& opened = *wireOnOpen;
    wireOnOpen = nullptr;
    Bind(opened);
  }
  UpdateModemStatus();
  if (wire && OutputLines(mcr) != OutputLines(before)) wire->SetControlLines(OutputLines(mcr));
  // Leaving loopback reconnects both directions: a byte still held in THR is offered to the wire,
  // and a wire refused in the meantime is told to send again.
  if ((before & mcrLoopback) && !(mcr & mcrLoopback)) {
    HandOver();
    CheckTransmitter();
    NotifyReceiverReady();
  }
}

void Uart8250::LineSettingsChanged() {
  lineProgrammed = true;
  if (wire) wire->SetLineSettings(divisor, lcr);
}

void Uart8250::UpdateModemStatus() {
  uint8_t lines = mcr & mcrLoopback ? LoopbackLines(mcr) : modemInputs;
  // Compared with the levels MSR last showed, not with the wire's, so switching loopback on or off
  // also counts as a change.
  uint8_t changed = uint8_t((msr ^ lines) & msrLines);
  uint8_t deltas = 0;
  if (changed & msrCts) deltas |= msrDeltaCts;
  if (changed & msrDsr) deltas |= msrDeltaDsr;
  if (changed & msrDcd) deltas |= msrDeltaDcd;
  // RI counts only when it falls; the other three lines count in both directions.
  if ((changed & msrRi) && !(lines & msrRi)) deltas |= msrTrailingEdgeRi;
  // Deltas add up until ReadMsr clears them: if CTS falls and rises between two reads, its level
  // looks unchanged but its delta bit is set.
  msr = uint8_t((msr & msrDeltas) | deltas | lines);
}

// THR goes out on the line: back to the receiver in loopback, else to the wire if it takes it.
void Uart8250::HandOver() {
  if (!thrHeld) return;
  if (mcr & mcrLoopback) {
    Arrive(thr);
  } else if (wire && !wire->Transmit(thr)) {
    // The byte stays held and THR stays full until a later try. With no wire at all the byte is
    // dropped and THR empties, so the program does not wait forever.
    return;
  }
  thrHeld = false;
}

// The shift register hands its byte to the wire at once: the line's speed, when kept, is the
// wire's (a modem's buffer), so THR and the shift register empty together.
void Uart8250::CheckTransmitter() {
  // Returning when THR is already empty raises the interrupt once for a byte sent, not on every
  // call.
  if ((lsr & lsrThrEmpty) || thrHeld) return;
  lsr |= lsrThrEmpty | lsrTransmitterEmpty;
  thrInterrupt = true;
}

bool Uart8250::Arrive(uint8_t byte) {
  if (lineCount == lineQueueSize) return false;
  // The free slot follows from head and count: in a queue of 8 with head 6 and count 3 it is (6 +
  // 3) % 8 = 1. The arrival time is what Clock measures an overrun from.
  lineQueue[(lineHead + lineCount) % lineQueueSize] = LineByte{byte, MachineNow()};
  ++lineCount;
  TakeFromLine();
  return true;
}

// RBR is free: the oldest waiting byte moves in.
void Uart8250::TakeFromLine() {
  if ((lsr & lsrDataReady) || lineCount == 0) return;
  rbr = lineQueue[lineHead].byte;
  lineHead = (lineHead + 1) % lineQueueSize;
  --lineCount;
  lsr |= lsrDataReady;
  NotifyReceiverReady();
}

void Uart8250::NotifyReceiverReady() {
  if (!receiveRefused || !wire || (mcr & mcrLoopback)) return;
  // Cleared before the call, since the wire may deliver at once and be refused again, which must
  // set it anew.
  receiveRefused = false;
  wire->ReceiverReady();
}

uint8_t Uart8250::ReadRbr() {
  uint8_t value = rbr;
  lsr = uint8_t(lsr & ~lsrDataReady);
  // The next queued byte moves in at once, so data ready stays set while there is a backlog.
  TakeFromLine();
  UpdateIrq();
  return value;
}

uint8_t Uart8250::ReadIir() {
  uint8_t id = InterruptIdentification();
  // The read acknowledges THR empty only when that is the cause it reports; behind a higher cause
  // it stays pending for a later read.
  if (id == iirThrEmpty) thrInterrupt = false;
  UpdateIrq();
  return id;
}

uint8_t Uart8250::ReadLsr() {
  uint8_t value = lsr;
  lsr = uint8_t(lsr & ~lsrErrors);
  UpdateIrq();
  return value;
}

uint8_t Uart8250::ReadMsr() {
  uint8_t value = msr;
  msr = uint8_t(msr & ~msrDeltas);
  UpdateIrq();
  return value;
}

bool Uart8250::Receive(uint8_t byte) {
  AssertMachineLockHeld();
  // In loopback the receiver listens to the transmitter only; the line's bytes wait.
  bool taken = !(mcr & mcrLoopback) && Arrive(byte);
  // A refused byte remains the caller's to keep; the flag makes NotifyReceiverReady call the wire
  // once there is room.
  if (!taken) receiveRefused = true;
  UpdateIrq();
  if (taken) WakeMachine();
  return taken;
}

void Uart8250::SetModemInputs(uint8_t lines) {
  AssertMachineLockHeld();
  modemInputs = lines & msrLines;
  UpdateModemStatus();
  UpdateIrq();
  WakeMachine();
}

void Uart8250::WireReady() {
  AssertMachineLockHeld();
  HandOver();
  CheckTransmitter();
  UpdateIrq();
  WakeMachine();
}

void Uart8250::Clock(TimePoint now, bool serviceChance) {
  // Without a service chance no byte overruns, however long it has waited.
  if (serviceChance && lineCount > 0) {
    auto limit = overrunCharacterTimes * CharacterTime(divisor, lcr);
    // The unread byte in RBR is lost and the queued one takes its place, with the overrun bit set.
    // At 86.8 microseconds a character the limit is about 174, so after a long pause one call can
    // drop several bytes.
    while (lineCount > 0 && (lsr & lsrDataReady) && now - lineQueue[lineHead].arrival > limit) {
      lsr = uint8_t(lsr & ~lsrDataReady);
      lsr |= lsrOverrun;
      TakeFromLine();
    }
  }
  UpdateIrq();
}

TimePoint Uart8250::NextDeadline(bool serviceChance) const {
  TimePoint next = TimePoint::max();
  if (serviceChance && lineCount > 0) {
    auto limit = overrunCharacterTimes * CharacterTime(divisor, lcr);
    // Clock wants the limit exceeded, not just reached; the extra microsecond makes sure that a
    // caller waking at this time finds it so.
    next = std::min(next, lineQueue[lineHead].arrival + limit + std::chrono::microseconds(1));
  }
  return next;
}

uint8_t Uart8250::InterruptIdentification() const {
  // The first match wins, in falling priority, so a lower cause shows only once those above it are
  // cleared or disabled.
  if ((ier & ierLineStatus) && (lsr & lsrErrors)) return iirLineStatus;
  if ((ier & ierReceivedData) && (lsr & lsrDataReady)) return iirReceivedData;
  if ((ier & ierThrEmpty) && thrInterrupt) return iirThrEmpty;
  if ((ier & ierModemStatus) && (msr & msrDeltas)) return iirModemStatus;
  return iirNoInterrupt;
}

void Uart8250::UpdateIrq() {
  // OUT2 drives the board's gate onto the IRQ line; in loopback the OUT2 pin is inactive.
  bool irqLevel =
      (mcr & mcrOut2) && !(mcr & mcrLoopback) && InterruptIdentification() != iirNoInterrupt;
  // Each port drives the line under its own bit, so one that goes quiet does not lower a line
  // another port still holds.
  SetIrqLine(comIrqs[comIndex], 1u << comIndex, irqLevel);
  uint8_t bit = uint8_t(1 << comIndex);
  bool waitsOnTime = lineCount > 0;
  if (waitsOnTime) clockMask.fetch_or(bit, std::memory_order_relaxed);
  else clockMask.fetch_and(uint8_t(~bit), std::memory_order_relaxed);
}

void Uart8250::Bind(Wire& to) {
  AssertMachineLockHeld();
  wire = &to;
  to.uart = this;
  modemInputs = to.modemLines & msrLines;
  UpdateModemStatus();
  to.SetControlLines(OutputLines(mcr));
  // Only settings the program has written are passed on, not the power-on values.
  if (lineProgrammed) to.SetLineSettings(divisor, lcr);
  to.ReceiverReady();
  UpdateIrq();
}

void Uart8250::Unbind() {
  if (!wire) return;
  wire->uart = nullptr;
  // Cleared before HandOver below, which then drops a held byte instead of offering it to the old
  // wire.
  wire = nullptr;
  receiveRefused = false;
  modemInputs = 0;
  UpdateModemStatus();
  // The line is gone: a byte the wire never took is lost, as on a cut cable.
  if (thrHeld && !(mcr & mcrLoopback)) HandOver();
  CheckTransmitter();
  UpdateIrq();
}

void SetModemLines(Wire& wire, uint8_t lines) {
  AssertMachineLockHeld();
  // Kept in the wire even while it is unbound, so that Bind can pick up the levels later.
  wire.modemLines = lines & msrLines;
  if (wire.uart) wire.uart->SetModemInputs(wire.modemLines);
}

// Stops at the first refusal and removes a byte only after the port took it, so order is kept and
// the rest can be sent later.
void DeliverWaiting(Wire& wire, std::deque<uint8_t>& waiting) {
  AssertMachineLockHeld();
  while (!waiting.empty() && wire.uart && wire.uart->Receive(waiting.front())) waiting.pop_front();
}

void ResetUarts() {
  wireOnOpen = nullptr;
  for (int i = 0; i < comPortCount; ++i) {
    Uart8250& uart = uarts[i];
    // Set before Reset, whose UpdateIrq uses it to choose the IRQ line and the source bit.
    uart.comIndex = i;
    // Both ends are unlinked before Reset, so the old wire is not told of any control line change.
    if (uart.wire) uart.wire->uart = nullptr;
    uart.wire = nullptr;
    uart.Reset();
    MapPorts(comBaseAddresses[i], uartRegisterCount, uart);
  }
}

void AttachWire(int com, Wire& wire) {
  MachineGuard guard;
  // The wire leaves its old port and the port its old wire before the two are joined, so neither
  // side keeps a stale pointer. `com` counts from 1.
  if (wire.uart) wire.uart->Unbind();
  if (wireOnOpen == &wire) wireOnOpen = nullptr;
  Uart8250& uart = uarts[com - 1];
  uart.Unbind();
  uart.Bind(wire);
}

void DetachWire(Wire& wire) {
  MachineGuard guard;
  if (wireOnOpen == &wire) wireOnOpen = nullptr;
  if (wire.uart) wire.uart->Unbind();
}

void AttachWireOnOpen(Wire& wire) {
  MachineGuard guard;
  if (wire.uart) wire.uart->Unbind();
  // A port that is already open takes the wire now; otherwise it waits for WriteMcr to see one
  // open. One wire can wait at a time, and a later one replaces it.
  for (auto& uart : uarts) {
    if (!uart.wire && PortOpened(uart.mcr)) {
      uart.Bind(wire);
      return;
    }
  }
  wireOnOpen = &wire;
}

bool UartsNeedClock() { return clockMask.load(std::memory_order_relaxed) != 0; }

// Looks at the interrupt causes, not the IRQ line, so a port counts even while OUT2 keeps it off
// the line.
bool UartsAwaitService() {
  AssertMachineLockHeld();
  for (const auto& uart : uarts)
    if (uart.InterruptIdentification() != iirNoInterrupt) return true;
  return false;
}

void UartsClock(bool serviceChance) {
  AssertMachineLockHeld();
  uint8_t mask = clockMask.load(std::memory_order_relaxed);
  auto now = MachineNow();
  for (int i = 0; i < comPortCount; ++i)
    if (mask & (1 << i)) uarts[i].Clock(now, serviceChance);
}

std::chrono::steady_clock::time_point UartsNextDeadline(bool serviceChance) {
  AssertMachineLockHeld();
  TimePoint next = TimePoint::max();
  for (const auto& uart : uarts) next = std::min(next, uart.NextDeadline(serviceChance));
  return next;
}

}  // namespace quillon
