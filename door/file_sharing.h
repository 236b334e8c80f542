#pragma once
// SHARE, the DOS program that makes file locking work, and the retries DOS makes when a file
// request meets another process's lock.
#include <cstdint>

bool ShareLoaded();

// How often DOS retries a request that meets a lock, and the delay count between tries.
void SetSharingRetries(int16_t retries, int16_t delay);
