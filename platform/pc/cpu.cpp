#include "platform/pc/cpu.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/pc/far_side.h"

namespace {

InterruptHandler vectors[256];

std::recursive_mutex& Lock() {
  static std::recursive_mutex lock;
  return lock;
}

std::condition_variable_any wakeSignal;
bool wakePending = false;  // guarded by Lock()

constexpr auto tickPeriod = std::chrono::microseconds(54925);

}  // namespace

InterruptHandler GetVector(uint8_t number) {
  MachineGuard guard;
  return vectors[number];
}

void SetVector(uint8_t number, InterruptHandler handler) {
  MachineGuard guard;
  vectors[number] = handler;
}

void ClearVectors() {
  MachineGuard guard;
  for (auto& vector : vectors) vector = nullptr;
}

void Interrupt(uint8_t number, Registers& regs) {
  InterruptHandler handler = GetVector(number);
  if (handler) handler(regs);
}

MachineGuard::MachineGuard() { Lock().lock(); }
MachineGuard::~MachineGuard() { Lock().unlock(); }

void SafePoint() {}

void WakeMachine() {
  MachineGuard guard;
  wakePending = true;
  wakeSignal.notify_all();
}

void GiveUpTimeSlice() {
  RefreshDisplay(false);
  std::unique_lock<std::recursive_mutex> lock(Lock());
  wakeSignal.wait_for(lock, tickPeriod, [] { return wakePending; });
  wakePending = false;
}
