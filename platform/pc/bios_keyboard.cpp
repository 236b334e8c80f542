#include "platform/pc/bios_keyboard.h"

#include <deque>

#include "platform/pc/bios_data.h"
#include "platform/pc/cpu.h"
#include "platform/pc/memory.h"

namespace quillon {

namespace {

// Keys waiting for room in the buffer; while it holds any, the buffer is full, so no key can
// pass one typed before it.
std::deque<uint16_t> keyQueue QUILLON_GUARDED_BY(machineLock);

uint16_t NextSlot(uint16_t offset) {
  offset = uint16_t(offset + 2);
  return offset == keyboardBufferEnd ? keyboardBufferStart : offset;
}

bool StoreKey(uint16_t key) QUILLON_REQUIRES(machineLock) {
  uint16_t tail = PeekWord(biosDataSegment, keyboardTail);
  uint16_t next = NextSlot(tail);
  if (next == PeekWord(biosDataSegment, keyboardHead)) return false;
  PokeWord(biosDataSegment, tail, key);
  PokeWord(biosDataSegment, keyboardTail, next);
  return true;
}

// Moves queued keys into the room the program made in the buffer.
void FillBuffer() QUILLON_REQUIRES(machineLock) {
  while (!keyQueue.empty() && StoreKey(keyQueue.front())) keyQueue.pop_front();
}

// The slot of the oldest key; false when the buffer is empty.
bool OldestKey(uint16_t& head) QUILLON_REQUIRES(machineLock) {
  FillBuffer();
  head = PeekWord(biosDataSegment, keyboardHead);
  return head != PeekWord(biosDataSegment, keyboardTail);
}

}  // namespace

bool PushKey(uint8_t character, uint8_t scanCode) {
  {
    MachineGuard guard;
    if (!StoreKey(Word(scanCode, character))) return false;
    WakeMachine();
  }
  return true;
}

bool TypeKey(uint8_t character, uint8_t scanCode) {
  {
    MachineGuard guard;
    const uint16_t key = Word(scanCode, character);
    if (!keyQueue.empty() || !StoreKey(key)) {
      if (keyQueue.size() >= keyQueueCapacity) return false;
      keyQueue.push_back(key);
    }
    WakeMachine();
  }
  return true;
}

void ResetKeyQueue() { keyQueue.clear(); }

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
  // The next key is there already: the program's next wait for one need not sleep.
  if (OldestKey(head)) WakeMachine();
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
    default: break;
  }
}

}  // namespace quillon
