/*
 * Keeps request, service and mask registers for both controllers and derives the CPU's interrupt
 * request from them. Devices come in through SetIrqLine or PulseIrq, SetInput turns a rising edge
 * into a request, and UpdateInterruptLines carries the slave's request to the master and the
 * master's to the CPU. AcknowledgeInterrupt then moves the request into service, where it holds
 * back its own level and lower ones until an EOI. The registers need the machine lock; the CPU's
 * request is an atomic copy, so it can be polled without it.
 */
#include "platform/pc/pic8259.h"

#include <atomic>
#include <bit>

#include "platform/pc/cpu.h"

namespace quillon {

Pic8259 masterPic, slavePic;

namespace {

constexpr uint8_t masterBiosMask = 0xB8;  // timer, keyboard, cascade and floppy enabled
constexpr uint8_t slaveBiosMask = 0xFF;

uint32_t irqSources[16] QUILLON_GUARDED_BY(machineLock);  // who drives each IRQ line
std::atomic<bool> intr{false};

// The lowest set bit has the highest priority. 8 stands for none and ranks below every level, so
// PendingLevel can compare two results directly.
int HighestPriority(uint8_t bits) { return bits ? std::countr_zero(bits) : 8; }

Pic8259& PicOf(int irq) { return irq < 8 ? masterPic : slavePic; }

// The slave's INT drives the master's IR2; the master's INT is the CPU's INTR.
void UpdateInterruptLines() QUILLON_REQUIRES(machineLock) {
  // The slave comes first, because its request may change what the master has pending.
  masterPic.SetInput(cascadeIrq, slavePic.PendingLevel() >= 0);
  bool request = masterPic.PendingLevel() >= 0;
  bool was = intr.exchange(request, std::memory_order_relaxed);
  if (request && !was) WakeForInterrupt();
}

}  // namespace

void Pic8259::Reset(uint8_t base, uint8_t mask) {
  irr = 0;
  isr = 0;
  imr = mask;
  vectorBase = base;
  expect = Expect::ocw;
  inputs = 0;
  single = false;
  needIcw4 = true;
  readIsr = false;
}

uint8_t Pic8259::Read(uint16_t offset) {
  if (offset == picData) return imr;
  return readIsr ? isr : irr;
}

void Pic8259::Write(uint16_t offset, uint8_t value) {
  if (offset == picData) WriteData(value);
  else WriteCommand(value);
  UpdateInterruptLines();
}

void Pic8259::WriteCommand(uint8_t value) {
  if (value & icw1Select) {
    // Initialisation: the edge sense is reset (inputs already high must fall and rise again).
    single = value & icw1Single;
    needIcw4 = value & icw1NeedIcw4;
    irr = 0;
    isr = 0;
    imr = 0;
    readIsr = false;
    expect = Expect::icw2;
    return;
  }
  if (value & ocw3Select) {
    if (value & ocw3ReadRegister) readIsr = value & ocw3ReadIsr;
    return;
  }
  // OCW2. Rotation commands are not used on the PC and are ignored.
  if (!(value & ocw2Eoi)) return;
  if (value & ocw2Specific) isr = uint8_t(isr & ~(1 << (value & ocw2LevelMask)));
  else if (isr) isr = uint8_t(isr & (isr - 1));  // clears the highest-priority bit
}

void Pic8259::WriteData(uint8_t value) {
  switch (expect) {
    case Expect::icw2:
      vectorBase = value & icw2VectorMask;
      expect = !single ? Expect::icw3 : needIcw4 ? Expect::icw4 : Expect::ocw;
      break;
    case Expect::icw3:  // the cascade wiring is fixed on the board
      expect = needIcw4 ? Expect::icw4 : Expect::ocw;
      break;
    case Expect::icw4:  // 8086 mode, normal EOI: the only setting the PC uses
      expect = Expect::ocw;
      break;
    case Expect::ocw: imr = value; break;
  }
}

void Pic8259::SetInput(int level, bool high) {
  uint8_t bit = uint8_t(1 << level);
  // Only a rise makes a request: a line that stays high after its EOI does not interrupt again.
  if (high && !(inputs & bit)) irr |= bit;
  inputs = high ? uint8_t(inputs | bit) : uint8_t(inputs & ~bit);
}

int Pic8259::PendingLevel() const {
  int level = HighestPriority(uint8_t(irr & ~imr));
  // With IR4 in service, a request on IR1 gives 1, but one on IR4 or IR5 gives -1.
  return level < HighestPriority(isr) ? level : -1;
}

uint8_t Pic8259::Acknowledge(int level) {
  if (level < 0) return uint8_t(vectorBase + spuriousLevel);
  uint8_t bit = uint8_t(1 << level);
  irr = uint8_t(irr & ~bit);
  isr |= bit;
  return uint8_t(vectorBase + level);
}

void ResetPics() {
  for (auto& sources : irqSources) sources = 0;
  masterPic.Reset(masterVectorBase, masterBiosMask);
  slavePic.Reset(slaveVectorBase, slaveBiosMask);
  intr.store(false, std::memory_order_relaxed);
  MapPorts(masterPicBase, picPortCount, masterPic);
  MapPorts(slavePicBase, picPortCount, slavePic);
}

void SetIrqLine(int irq, uint32_t source, bool high) {
  AssertMachineLockHeld();
  uint32_t& sources = irqSources[irq];
  sources = high ? sources | source : sources & ~source;
  PicOf(irq).SetInput(irq & 7, sources != 0);
  UpdateInterruptLines();
}

void PulseIrq(int irq) {
  AssertMachineLockHeld();
  Pic8259& pic = PicOf(irq);
  pic.SetInput(irq & 7, true);
  // Back to the level the devices hold. If one already holds the line high, the call above saw no
  // edge and the pulse adds no request.
  pic.SetInput(irq & 7, irqSources[irq] != 0);
  UpdateInterruptLines();
}

bool InterruptRequested() { return intr.load(std::memory_order_relaxed); }

uint8_t AcknowledgeInterrupt() {
  AssertMachineLockHeld();
  int level = masterPic.PendingLevel();
  uint8_t vector = masterPic.Acknowledge(level);
  // A request on IR2 stands for the slave, whose vector replaces the master's. Both now have a
  // level in service, so each needs its own EOI.
  if (level == cascadeIrq) vector = slavePic.Acknowledge(slavePic.PendingLevel());
  // Lowers IR2 once the slave has nothing pending, so that its next request gives the master a
  // fresh edge.
  UpdateInterruptLines();
  return vector;
}

}  // namespace quillon
