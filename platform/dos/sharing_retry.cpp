// The sharing-retry setting (INT 21h 440Bh): a request that meets another process's lock or
// sharing mode is tried once and then `retries` more times, each after DOS's delay loop run
// `delayCount` times.
#include <chrono>

#include "platform/dos/dos_kernel.h"

namespace quillon {

namespace {

constexpr uint16_t defaultRetries = 3;
constexpr uint16_t defaultDelayCount = 1;
// DOS's delay is an empty loop, as long as the processor makes it: short, well under a timer
// tick on any machine that ran a multi-node board. The other process usually lets go within
// microseconds, so a whole tick would be the wait of most conflicts.
constexpr auto delayLoop = std::chrono::microseconds(500);

uint16_t sharingRetries = defaultRetries;
uint16_t sharingDelayCount = defaultDelayCount;
void (*beforeSharingRetryHook)() = nullptr;

}  // namespace

void StoreSharingRetries(uint16_t retries, uint16_t delayCount) {
  sharingRetries = retries;
  sharingDelayCount = delayCount;
}

void GetSharingRetries(uint16_t& retries, uint16_t& delayCount) {
  retries = sharingRetries;
  delayCount = sharingDelayCount;
}

uint16_t SharingRetryCount() { return sharingRetries; }

void SetBeforeSharingRetryHook(void (*hook)()) { beforeSharingRetryHook = hook; }

// Interrupts (the serial port, the timer hook) are still taken while DOS waits, as they are
// during SHARE's retry loop.
void WaitBeforeSharingRetry() {
  if (beforeSharingRetryHook) beforeSharingRetryHook();
  IdleWait(sharingDelayCount * delayLoop);
}

void ResetSharingRetries() { StoreSharingRetries(defaultRetries, defaultDelayCount); }

}  // namespace quillon
