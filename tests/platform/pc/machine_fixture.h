#pragma once
// A machine booted without the timer tick, with a recording handler on the vector of every IRQ
// but the timer's.
// A test raises IRQ lines as a device would and watches what the CPU takes.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/pc/board.h"
#include "platform/pc/cpu.h"
#include "platform/pc/io_bus.h"
#include "platform/pc/pic8259.h"
#include "platform/pc/timer_tick.h"

namespace quillon {

inline std::vector<int> taken;  // IRQs in the order their handlers ran
inline bool sendEoi = true;

template <int irq>
void RecordIrq(Registers&) {
  taken.push_back(irq);
  if (!sendEoi) return;
  if (irq >= 8) Out(slavePicBase + picCommand, nonSpecificEoi);
  Out(masterPicBase + picCommand, nonSpecificEoi);
}

template <int... irqs>
void InstallRecorders(std::integer_sequence<int, irqs...>) {
  (SetVector(IrqVector(irqs), RecordIrq<irqs>), ...);
}

class MachineTest : public ::testing::Test {
 protected:
  static constexpr uint32_t testSource = 1u << 31;

  void SetUp() override {
    StopTimerTick();
    ResetMachine();
    InstallRecorders(
        std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15>{});
    taken.clear();
    sendEoi = true;
  }

  static void Line(int irq, bool high) {
    MachineGuard guard;
    SetIrqLine(irq, testSource, high);
  }
  static void UnmaskAll() {
    Out(masterPicBase + picData, 0);
    Out(slavePicBase + picData, 0);
  }
  // OCW3 selects what the command port reads.
  static uint8_t ReadIrr(uint16_t base) {
    Out(base + picCommand, ocw3Select | ocw3ReadRegister);
    return In(base + picCommand);
  }
  static uint8_t ReadIsr(uint16_t base) {
    Out(base + picCommand, ocw3Select | ocw3ReadRegister | ocw3ReadIsr);
    return In(base + picCommand);
  }
};

}  // namespace quillon
