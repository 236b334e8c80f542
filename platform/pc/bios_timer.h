#pragma once
// The BIOS timer services: INT 08h on every tick (IRQ 0) counts the ticks since midnight in
// the BIOS data area, calls the user hook INT 1Ch and acknowledges the controller.
#include <cstdint>

namespace quillon {

constexpr uint8_t timerInterrupt = 0x08;
constexpr uint8_t userTickInterrupt = 0x1C;

// In the BIOS data segment.
constexpr uint16_t biosTickCount = 0x6C;     // dword: ticks since midnight
constexpr uint16_t biosMidnightFlag = 0x70;  // set when the count passes midnight
constexpr uint32_t ticksPerDay = 0x1800B0;

void BiosTimerService(struct Registers& regs);
// The hook's default: a bare return.
void BiosUserTick(struct Registers& regs);

// The count of the host's local time of day, as the BIOS sets it from the clock at boot.
void ResetBiosTickCount();

}  // namespace quillon
