#pragma once
// SHARE, the DOS program that makes file locking work, and the retries DOS makes when a file
// request meets another process's lock.
#include <cstdint>

namespace quillon {

// DOS 3 and later: the open modes take sharing bits and SHARE can be loaded.
bool DosHasSharing();
bool ShareLoaded();

// How often DOS retries a request that meets a lock, and the delay count between tries.
void SetSharingRetries(int16_t retries, int16_t delayCount);

}  // namespace quillon
