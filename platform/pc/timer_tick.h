#pragma once
#include <cstdint>

// The timer tick: IRQ 0, from channel 0 of the 8253 (1193182 / 65536 Hz with the BIOS's
// count), raised by a far-side thread on a monotonic clock. A tick that comes while the
// previous one is still pending merges with it, as on the chip; so do ticks the thread missed.
//
// The machine boots with the tick running (ResetMachine starts it). A test that wants a quiet
// interrupt controller calls StopTimerTick before ResetMachine; the choice holds until
// StartTimerTick.

void StartTimerTick();
// Waits for the thread to end. Not with the machine lock held.
void StopTimerTick();
// What ResetMachine does: starts the tick unless StopTimerTick said otherwise.
void BootTimerTick();
// How many ticks the thread has raised so far, merged ones included (what a test waits on).
uint64_t TimerTicksRaised();
