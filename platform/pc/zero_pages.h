#pragma once
// Memory the host hands out as zero pages: untouched, it costs no resident memory, and
// clearing it gives the pages back instead of writing zeros into each of them.
#include <cstddef>

namespace quillon {

void* MapZeroPages(size_t bytes);
void ClearZeroPages(void* pages, size_t bytes);

}  // namespace quillon
