/*
 * Maps private anonymous memory, which starts as zeros, and clears it by dropping its pages.
 */
#include "platform/pc/zero_pages.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pc/program_name.h"

namespace quillon {

// Never returns null: a failed mapping ends the process.
void* MapZeroPages(size_t bytes) {
  void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) {
    std::perror((MessagePrefix() + "the machine's memory").c_str());
    std::abort();
  }
  return pages;
}

// The start must be page-aligned for madvise; if that fails, memset writes the zeros.
void ClearZeroPages(void* pages, size_t bytes) {
  // Private anonymous pages read as zeros again once dropped.
  if (madvise(pages, bytes, MADV_DONTNEED) != 0) std::memset(pages, 0, bytes);
}

}  // namespace quillon
