#pragma once
// The AT's two 8259A interrupt controllers: the master at 20h/21h takes IRQ 0-7, the slave at
// A0h/A1h takes IRQ 8-15 and is cascaded on the master's IR2. Fixed priorities (IR0 highest),
// edge-triggered inputs, non-specific and specific EOI.
#include <cstdint>

#include "platform/pc/cpu.h"
#include "platform/pc/io_bus.h"

namespace quillon {

constexpr uint16_t masterPicBase = 0x20;
constexpr uint16_t slavePicBase = 0xA0;
constexpr uint16_t picCommand = 0;  // offsets: ICW1, OCW2, OCW3 written; IRR or ISR read
constexpr uint16_t picData = 1;     // ICW2-ICW4 during initialisation, else OCW1 (IMR)
constexpr uint16_t picPortCount = 2;

// ICW1 (command port, bit 4 set)
constexpr uint8_t icw1Select = 0x10;
constexpr uint8_t icw1NeedIcw4 = 0x01;
constexpr uint8_t icw1Single = 0x02;
constexpr uint8_t icw1LevelTriggered = 0x08;  // accepted; the AT's inputs stay edge-triggered
constexpr uint8_t icw2VectorMask = 0xF8;

// OCW2 and OCW3 (command port, bit 4 clear; bit 3 tells them apart)
constexpr uint8_t ocw3Select = 0x08;
constexpr uint8_t ocw2Eoi = 0x20;
constexpr uint8_t ocw2Specific = 0x40;
constexpr uint8_t ocw2LevelMask = 0x07;
constexpr uint8_t nonSpecificEoi = ocw2Eoi;
constexpr uint8_t ocw3ReadRegister = 0x02;
constexpr uint8_t ocw3ReadIsr = 0x01;  // with ocw3ReadRegister: ISR, else IRR

constexpr uint8_t cascadeIrq = 2;
constexpr uint8_t masterVectorBase = 0x08;  // as the BIOS programs them
constexpr uint8_t slaveVectorBase = 0x70;
constexpr uint8_t spuriousLevel = 7;

// Interrupt vector of IRQ n as the BIOS set the controllers up.
constexpr uint8_t IrqVector(int irq) {
  return uint8_t(irq < 8 ? masterVectorBase + irq : slaveVectorBase + (irq - 8));
}

struct Pic8259 : PortDevice {
  uint8_t irr QUILLON_GUARDED_BY(machineLock) = 0;
  uint8_t isr QUILLON_GUARDED_BY(machineLock) = 0;
  uint8_t imr QUILLON_GUARDED_BY(machineLock) = 0;
  uint8_t vectorBase QUILLON_GUARDED_BY(machineLock) = 0;  // ICW2

  // Hidden state.
  enum class Expect { ocw, icw2, icw3, icw4 };
  Expect expect QUILLON_GUARDED_BY(machineLock) = Expect::ocw;  // what the data port takes next
  uint8_t inputs QUILLON_GUARDED_BY(machineLock) = 0;   // levels on IR0-IR7, for the edge detection
  bool single QUILLON_GUARDED_BY(machineLock) = false;  // ICW1: no slave, so no ICW3
  bool needIcw4 QUILLON_GUARDED_BY(machineLock) = false;
  // OCW3: the command port reads ISR instead of IRR.
  bool readIsr QUILLON_GUARDED_BY(machineLock) = false;

  // The state the BIOS leaves: initialised with `base`, lines masked by `mask`.
  void Reset(uint8_t base, uint8_t mask) QUILLON_REQUIRES(machineLock);
  uint8_t Read(uint16_t offset) override QUILLON_REQUIRES(machineLock);
  void Write(uint16_t offset, uint8_t value) override QUILLON_REQUIRES(machineLock);

  void SetInput(int level, bool high) QUILLON_REQUIRES(machineLock);
  // The highest-priority unmasked request above everything in service, or -1.
  int PendingLevel() const QUILLON_REQUIRES(machineLock);
  // INTA: moves the request into service and gives its vector (IR7's for a vanished one).
  uint8_t Acknowledge(int level) QUILLON_REQUIRES(machineLock);

 private:
  void WriteCommand(uint8_t value) QUILLON_REQUIRES(machineLock);
  void WriteData(uint8_t value) QUILLON_REQUIRES(machineLock);
};

extern Pic8259 masterPic, slavePic;

// BIOS state of both, mapped at their ports (machine lock held).
void ResetPics() QUILLON_REQUIRES(machineLock);

// Several devices may drive one IRQ line (COM1 and COM3 share IRQ 4): the line is high while
// any of them drives it. `source` is a bit that identifies the device. Machine lock held.
void SetIrqLine(int irq, uint32_t source, bool high) QUILLON_REQUIRES(machineLock);
// A short pulse: one request, merged with one not yet taken (the timer tick). Machine lock
// held.
void PulseIrq(int irq) QUILLON_REQUIRES(machineLock);

// INTR, the master's request to the CPU; read without the lock as a fast check.
bool InterruptRequested();
// INTA for the CPU (machine lock held, InterruptRequested true): the vector to call.
uint8_t AcknowledgeInterrupt() QUILLON_REQUIRES(machineLock);

}  // namespace quillon
