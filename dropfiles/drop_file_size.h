#pragma once
// The largest configuration or drop file the door reads. Real ones are a few KB; a larger file
// is no such file, and is refused before a line of it is read, so that nothing a BBS (or a
// mistake) leaves can stall or bloat the door, nor be rewritten whole at its end.
#include <cstdint>
#include <string>

namespace quillon {

constexpr uint32_t longestDropFileBytes = 1048576;  // 1 MB

// Empty when the file open on `handle` holds at most longestDropFileBytes; else why it is
// refused, "HOSTPATH: is N bytes, more than any KIND" (DOS's cause when it cannot be measured).
std::string OversizeCause(uint16_t handle, const std::string& dosPath, const std::string& kind);

// Ends the program, as a start-up failure, when the drop file open on `handle` is too large.
void RefuseOversizeDropFile(uint16_t handle);

}  // namespace quillon
