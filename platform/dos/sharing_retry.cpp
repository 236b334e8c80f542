// The sharing-retry setting (INT 21h 440Bh): a request that meets another process's lock or
// sharing mode is tried once and then `retries` more times, `delayTicks` timer ticks apart.
#include <chrono>

#include "platform/dos/dos_kernel.h"

namespace {

constexpr uint16_t defaultRetries = 3;
constexpr uint16_t defaultDelayTicks = 1;
constexpr auto delayUnit = std::chrono::microseconds(54925);  // one timer tick

uint16_t sharingRetries = defaultRetries;
uint16_t sharingDelayTicks = defaultDelayTicks;

}  // namespace

void StoreSharingRetries(uint16_t retries, uint16_t delayTicks) {
  sharingRetries = retries;
  sharingDelayTicks = delayTicks;
}

void GetSharingRetries(uint16_t& retries, uint16_t& delayTicks) {
  retries = sharingRetries;
  delayTicks = sharingDelayTicks;
}

uint16_t SharingRetryCount() { return sharingRetries; }

// Interrupts (the serial port, the timer hook) are still taken while DOS waits, as they are
// during SHARE's retry loop.
void WaitBeforeSharingRetry() { IdleWait(sharingDelayTicks * delayUnit); }

void ResetSharingRetries() { StoreSharingRetries(defaultRetries, defaultDelayTicks); }
