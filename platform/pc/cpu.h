#pragma once
// The CPU as the program sees it: software interrupts through the vector table, the
// registers they pass, and the points at which the machine may step in between instructions.
#include <cstdint>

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

// INT number: calls the handler the vector table holds now.
void Interrupt(uint8_t number, Registers& regs);

// The machine lock guards everything the far-side threads share with the program's thread.
// It is recursive so that a device may raise an interrupt request while its register is read.
class MachineGuard {
 public:
  MachineGuard();
  ~MachineGuard();
  MachineGuard(const MachineGuard&) = delete;
  MachineGuard& operator=(const MachineGuard&) = delete;
};

// An instruction boundary: pending interrupts may be taken here.
void SafePoint();

// A far-side event that the program may be waiting for (a key, an interrupt request).
void WakeMachine();

// The multitasker courtesy: sleep until the next key, interrupt request or timer tick.
void GiveUpTimeSlice();
