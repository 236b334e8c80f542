#include "door/out_of_memory.h"

#include <new>
#include <thread>

#include "door/session_failure.h"

namespace quillon {

namespace {

// Never given back at exit, where freeing it would only unmap it (a munmap and the flush of
// other processors' TLBs, 1 system call of a 1-node run's 188): the exit drops it whole.
char* reserve = nullptr;
std::thread::id programThread;

void OutOfMemory() {
  // Another thread, or a second failure while ending: only the standard's bad_alloc is left.
  if (!reserve || std::this_thread::get_id() != programThread) {
    std::set_new_handler(nullptr);
    return;
  }
  delete[] reserve;
  reserve = nullptr;
  FailDoor("Out of memory!", "the host has no more memory for the door");
}

}  // namespace

void EndDoorWhenMemoryRunsOut(size_t reserveBytes) {
  delete[] reserve;
  reserve = new char[reserveBytes];  // never touched: no cost
  programThread = std::this_thread::get_id();
  std::set_new_handler(OutOfMemory);
}

}  // namespace quillon
