#pragma once
// Switching the machine off: the routines registered here (the host's terminal restore, the
// wires' last flush) run in reverse order of registration, then the process ends.

namespace quillon {

void AddPowerOffRoutine(void (*routine)());
[[noreturn]] void PowerOff(int exitCode);

}  // namespace quillon
