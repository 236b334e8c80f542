#pragma once
// The timer tick: IRQ 0, from channel 0 of the 8253 (1193182 / 65536 Hz with the BIOS's
// count), counted from a monotonic clock at the machine's safe points rather than raised by a
// thread of its own: a program that is busy takes it at its next safe point; one that waits
// takes every tick that fell due while it slept, one after the other, so the BIOS count and
// every hook on the tick see each one, late by at most the length of a sleep. A tick that comes
// while the previous one is still pending merges with it, as on the chip; so do ticks that came
// while the program was busy without a safe point.
//
// The machine boots with the tick running (ResetMachine starts it). A test that wants a quiet
// interrupt controller calls StopTimerTick before ResetMachine; the choice holds until
// StartTimerTick.
#include <chrono>
#include <cstdint>

#include "platform/pc/cpu.h"

namespace quillon {

void StartTimerTick() QUILLON_EXCLUDES(machineLock);
void StopTimerTick() QUILLON_EXCLUDES(machineLock);
// What ResetMachine does: starts the tick unless StopTimerTick said otherwise.
void BootTimerTick() QUILLON_EXCLUDES(machineLock);

// Whether a tick is due; a quick check without the machine lock.
bool TimerTickDue();
// Raises IRQ 0 when a tick is due and says whether it did. With the machine lock held. `each`:
// the next tick is due one period after this one, so ticks that came while the program slept
// are each raised in turn; else every tick due so far merges into this one.
bool RaiseDueTimerTick(bool each) QUILLON_REQUIRES(machineLock);
// When the `count`th tick from now is due (1: the next); the greatest time point while the tick
// is off. Machine lock held.
std::chrono::steady_clock::time_point TimerTickAfter(int count) QUILLON_REQUIRES(machineLock);
// How many ticks have been raised so far, merged ones included (what a test waits on).
uint64_t TimerTicksRaised();

}  // namespace quillon
