/*
 * Waits through IdleWait for the time given, taking a negative time as zero.
 */
#include "quillon/api/pause.h"

#include <algorithm>

#include "platform/pc/cpu.h"

namespace quillon {

void Pause(std::chrono::milliseconds time) {
  IdleWait(std::max(time, std::chrono::milliseconds(0)));
}

}  // namespace quillon
