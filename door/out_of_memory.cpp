#include "door/out_of_memory.h"

#include <memory>
#include <new>
#include <thread>

#include "door/session_failure.h"

namespace quillon {

namespace {

std::unique_ptr<char[]> reserve;
std::thread::id programThread;

void OutOfMemory() {
  // Another thread, or a second failure while ending: only the standard's bad_alloc is left.
  if (!reserve || std::this_thread::get_id() != programThread) {
    std::set_new_handler(nullptr);
    return;
  }
  reserve.reset();
  FailDoor("Out of memory!", "the host has no more memory for the door");
}

}  // namespace

void EndDoorWhenMemoryRunsOut(size_t reserveBytes) {
  reserve = std::make_unique_for_overwrite<char[]>(reserveBytes);  // never touched: no cost
  programThread = std::this_thread::get_id();
  std::set_new_handler(OutOfMemory);
}

}  // namespace quillon
