#pragma once
// The run log's stamp of a moment, "YYYY-MM-DD HH:MM:SS", built with async-signal-safe code
// alone: a signal handler writes the log's last line.
#include <cstddef>
#include <cstdint>

namespace quillon {

constexpr size_t logStampLength = 19;

// Writes the stamp of `localSeconds` (local time as seconds from 1970-01-01 00:00) at `out`;
// answers the position after it. 64-bit all through: a long is 32 bits on 32-bit ARM, and a
// date after 2038 would wrap.
char* PutLogStamp(char* out, int64_t localSeconds);

}  // namespace quillon
