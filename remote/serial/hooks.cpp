// The driver's hooks on the timer tick and on the DOS terminate and function requests, and
// the uninstall that puts the machine back as the driver found it.
#include "platform/dos/dos.h"
#include "platform/pc/bios_timer.h"
#include "platform/pc/io_bus.h"
#include "remote/serial/driver_state.h"
#include "remote/serial/uart_registers.h"

namespace quillon {

namespace {

constexpr uint16_t ticksWithoutService = 2;

// A UART whose THR is empty has raised its THR-empty interrupt: on the port's own IRQ line it
// is taken at once, so bytes still waiting at a tick mean that the interrupt went elsewhere,
// unless flow control holds them back. The tick reads LSR itself, since a service pass's
// reading is taken before the byte it sends.
bool InterruptDue(const PortBlock& block) {
  if (!block.isOpen || block.suspended || block.txCount == 0) return false;
  if (block.ctsFlow && !(block.lastModemStatus & msrCts)) return false;
  return In(block.lineStatusAddress) & lsrThrEmpty;
}

// A port that has interrupted once is on its line: a later interrupt that goes missing is the
// forced service's to make up for, however slowly the line drains. One that never has, with an
// interrupt due, never will; one tick of it is enough, so the verdict does not depend on how
// long the output is.
void WatchIrq(PortBlock& block) {
  if (!block.irqSeen && !block.irqSilent && InterruptDue(block)) block.irqSilent = true;
}

void TickSlot(int8_t slot) {
  InterruptsOff off;
  PortBlock& block = serialDriver.ports[slot];
  WatchIrq(block);
  ++block.ticksSinceService;
  ++block.tickCounter;
  if (block.retryTicks != 0 && --block.retryTicks == 0) {
    ForcedService(slot);
    return;
  }
  // Catches a lost interrupt within two ticks.
  if (block.ticksSinceService >= ticksWithoutService) ForcedService(slot);
}

void TimerHook(Registers& regs) {
  SerialDriver& driver = serialDriver;
  if (driver.inService != 0 || driver.tickBusy) {
    CallHandler(driver.savedTimerVector, regs);
    return;
  }
  bool wasEnabled = InterruptsEnabled();
  driver.tickBusy = true;
  // Acknowledged before the BIOS does it, so serial interrupts get through while this runs.
  SignalMasterEndOfInterrupt();
  EnableInterrupts();
  CallHandler(driver.savedTimerVector, regs);
  for (int i = 0; i < driver.activeSlotCount; ++i) TickSlot(driver.activeSlots[i]);
  DisableInterrupts();
  driver.tickBusy = false;
  if (wasEnabled) EnableInterrupts();
}

// A terminate request ends a child program while one runs, else this program.
void ProgramTerminates() {
  SerialDriver& driver = serialDriver;
  if (driver.execNesting == 0) Uninstall();
  else --driver.execNesting;
}

void DosHook(Registers& regs) {
  SerialDriver& driver = serialDriver;
  InterruptHandler previous = driver.savedDosVector;
  if (regs.ax == Word(dosExec, execLoadAndRun)) {
    uint16_t nesting = driver.execNesting++;
    CallHandler(previous, regs);
    // A child that could not be started never terminates.
    if (regs.carry && driver.execNesting > nesting) driver.execNesting = nesting;
    return;
  }
  uint8_t function = High(regs.ax);
  if (function == dosExit || function == dosTerminateProgram) {
    ProgramTerminates();
  } else if (regs.ax == Word(dosSetVector, userTickInterrupt) && driver.execNesting == 0 &&
             !driver.uninstalled) {
    // The program may not unhook the driver's tick; a child program may set its own.
    regs.carry = false;
    return;
  }
  CallHandler(previous, regs);
}

void TerminateHook(Registers& regs) {
  InterruptHandler previous = serialDriver.savedTerminateVector;
  ProgramTerminates();
  CallHandler(previous, regs);
}

}  // namespace

void TakeOverVectors() {
  SerialDriver& driver = serialDriver;
  driver.savedTimerVector = DosGetVector(userTickInterrupt);
  driver.savedTerminateVector = DosGetVector(dosTerminateInterrupt);
  driver.savedDosVector = DosGetVector(dosFunctionInterrupt);
  DosSetVector(userTickInterrupt, TimerHook);
  DosSetVector(dosTerminateInterrupt, TerminateHook);
  DosSetVector(dosFunctionInterrupt, DosHook);
  driver.hooksInPlace = true;
}

void Uninstall() {
  InterruptsOff off;
  SerialDriver& driver = serialDriver;
  for (int8_t slot = 0; slot < slotCount; ++slot)
    if (driver.savedIrqVector[slot]) ReleasePort(slot);
  if (driver.hooksInPlace) {
    // The DOS hook goes first, or it would refuse to put the timer tick back.
    DosSetVector(dosFunctionInterrupt, driver.savedDosVector);
    DosSetVector(dosTerminateInterrupt, driver.savedTerminateVector);
    DosSetVector(userTickInterrupt, driver.savedTimerVector);
    driver.hooksInPlace = false;
    driver.uninstalled = true;
  }
  driver.portSlot.fill(noSlot);
  driver.activeSlotCount = 0;
  for (auto& count : driver.irqSlotCount) count = 0;
}

}  // namespace quillon
