#include "platform/pc/bios_keyboard.h"

#include "platform/pc/bios_data.h"
#include "platform/pc/cpu.h"
#include "platform/pc/memory.h"

namespace {
uint16_t NextSlot(uint16_t offset) {
  offset = uint16_t(offset + 2);
  return offset == keyboardBufferEnd ? keyboardBufferStart : offset;
}

// The slot of the oldest key; false when the buffer is empty (machine lock held).
bool OldestKey(uint16_t& head) {
  AssertMachineLockHeld();
  head = PeekWord(biosDataSegment, keyboardHead);
  return head != PeekWord(biosDataSegment, keyboardTail);
}
}  // namespace

bool PushKey(uint8_t character, uint8_t scanCode) {
  {
    MachineGuard guard;
    uint16_t tail = PeekWord(biosDataSegment, keyboardTail);
    uint16_t next = NextSlot(tail);
    if (next == PeekWord(biosDataSegment, keyboardHead)) return false;
    PokeWord(biosDataSegment, tail, Word(scanCode, character));
    PokeWord(biosDataSegment, keyboardTail, next);
  }
  WakeMachine();
  return true;
}

bool KeyWaiting() {
  MachineGuard guard;
  uint16_t head;
  return OldestKey(head);
}

bool TakeKey(uint16_t& key) {
  MachineGuard guard;
  uint16_t head;
  if (!OldestKey(head)) return false;
  key = PeekWord(biosDataSegment, head);
  PokeWord(biosDataSegment, keyboardHead, NextSlot(head));
  return true;
}

void BiosKeyboardService(Registers& regs) {
  switch (High(regs.ax)) {
    case keyboardRead:
      while (!TakeKey(regs.ax)) GiveUpTimeSlice();
      break;
    case keyboardCheck: {
      MachineGuard guard;
      uint16_t head;
      regs.zero = !OldestKey(head);
      if (!regs.zero) regs.ax = PeekWord(biosDataSegment, head);
      break;
    }
    default:
      break;
  }
}
