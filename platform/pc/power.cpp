/*
 * Keeps a stack of routines and empties it at shutdown, after a last display refresh.
 */
#include "platform/pc/power.h"

#include <cstdlib>
#include <vector>

#include "platform/pc/far_side.h"

namespace quillon {

namespace {
std::vector<void (*)()>& Routines() {
  static std::vector<void (*)()> routines;
  return routines;
}
}  // namespace

void AddPowerOffRoutine(void (*routine)()) { Routines().push_back(routine); }

void PowerOff(int exitCode) {
  RefreshDisplay(true);
  auto& routines = Routines();
  while (!routines.empty()) {
    auto routine = routines.back();
    // Taken off before it runs, so a routine that itself calls PowerOff is not started twice.
    routines.pop_back();
    routine();
  }
  std::exit(exitCode);
}

}  // namespace quillon
