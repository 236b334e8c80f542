#pragma once
// The CPU as the program sees it: software interrupts through the vector table, the
// registers they pass, and the points at which the machine may step in between instructions.
#include <cassert>
#include <chrono>
#include <cstdint>

#include "platform/pc/thread_safety.h"

namespace quillon {

// The machine lock guards everything the far-side threads share with the program's thread.
// Held by MachineGuard; the functions and state that need it say so (QUILLON_REQUIRES,
// QUILLON_GUARDED_BY), and the Clang build checks every use. Not recursive: a function that
// holds it calls the REQUIRES form of what it needs (a device raising an interrupt request
// while its register is read calls SetIrqLine, which needs the lock, rather than taking it).
class QUILLON_CAPABILITY("machine lock") MachineLock {
 public:
  void lock() QUILLON_ACQUIRE();
  void unlock() QUILLON_RELEASE();
};
extern MachineLock machineLock;

class QUILLON_SCOPED_CAPABILITY MachineGuard {
 public:
  MachineGuard() QUILLON_ACQUIRE(machineLock);
  ~MachineGuard() QUILLON_RELEASE();
  MachineGuard(const MachineGuard&) = delete;
  MachineGuard& operator=(const MachineGuard&) = delete;
};

// Whether the calling thread holds the machine lock.
bool MachineLockHeld();
// Checked in debug and sanitizer builds: for what the analysis cannot see (a wire's calls from
// its UART), and for a wait or a hand-off that would otherwise sleep or run with it held.
inline void AssertMachineLockHeld() QUILLON_ASSERT_CAPABILITY(machineLock) {
  assert(MachineLockHeld());
}
inline void AssertMachineLockNotHeld() { assert(!MachineLockHeld()); }

struct Registers;
using InterruptHandler = void (*)(Registers&);

// The registers of an INT call. Far pointers are carried as host pointers: `dsDx` and `esBx`
// for a text or a block the call reads, `vector` for a handler (DS:DX of 25h, ES:BX of 35h).
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  bool carry = false;
  bool zero = false;
  const char* dsDx = nullptr;
  const char* esBx = nullptr;
  InterruptHandler vector = nullptr;
};

constexpr uint8_t High(uint16_t word) { return uint8_t(word >> 8); }
constexpr uint8_t Low(uint16_t word) { return uint8_t(word); }
constexpr uint16_t Word(uint8_t high, uint8_t low) { return uint16_t(high << 8 | low); }
inline void SetHigh(uint16_t& word, uint8_t value) { word = Word(value, Low(word)); }
inline void SetLow(uint16_t& word, uint8_t value) { word = Word(High(word), value); }

// The interrupt vector table: 256 entries. An empty entry behaves as a bare IRET.
InterruptHandler GetVector(uint8_t number);
void SetVector(uint8_t number, InterruptHandler handler);
void ClearVectors();

// INT number: calls the handler the vector table holds now. The interrupt flag is left as it
// is: the BIOS and DOS services enable interrupts on entry, as the real ones do.
void Interrupt(uint8_t number, Registers& regs) QUILLON_EXCLUDES(machineLock);

// Calls a handler taken from the vector table, such as the one a hook replaced (chaining);
// an empty one is a bare IRET.
void CallHandler(InterruptHandler handler, Registers& regs) QUILLON_EXCLUDES(machineLock);

// The CPU interrupt flag (IF), set when the program starts. With it set, a pending request
// of the interrupt controller is taken at the next safe point: its handler is called with the
// flag clear, and the flag is set again when the handler returns (IRET). Handlers run on the
// program's own thread, between two of its instructions, never beside it.
void DisableInterrupts();                               // CLI
void EnableInterrupts() QUILLON_EXCLUDES(machineLock);  // STI; a safe point
bool InterruptsEnabled();

// Power-on state of the CPU: an empty vector table, interrupts enabled.
void ResetCpu() QUILLON_EXCLUDES(machineLock);

// An instruction boundary: pending interrupts are taken here. Every IN and OUT is one. Only
// the program's thread executes instructions; far-side threads never call this.
void SafePoint() QUILLON_EXCLUDES(machineLock);

// A far-side event that the program may be waiting for (a key, an interrupt request); told
// with the machine lock held, as the event itself was.
void WakeMachine() QUILLON_REQUIRES(machineLock);
// An interrupt request rose: wakes a waiting program unless this is the program's own thread,
// which takes the request at its next safe point.
void WakeForInterrupt() QUILLON_REQUIRES(machineLock);

// The multitasker courtesy: sleep until the next key, interrupt request, device deadline (a
// UART's receiver about to overrun) or frame the console held back, at most four timer ticks,
// taking pending interrupts before and after; timer ticks that fell due meanwhile are then
// raised one by one, and a held frame whose time has come is drawn.
void GiveUpTimeSlice() QUILLON_EXCLUDES(machineLock);

// Lets `duration` pass in time slices given up, taking interrupts as they come (INT 15h AH=86h).
void IdleWait(std::chrono::microseconds duration) QUILLON_EXCLUDES(machineLock);

}  // namespace quillon
