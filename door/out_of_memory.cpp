#include "door/out_of_memory.h"

#include <memory>
#include <new>
#include <thread>

#include "door/exit_door.h"
#include "door/start_up.h"

namespace {

std::unique_ptr<char[]> reserve;
std::thread::id programThread;
bool sessionStarted = false;

void OutOfMemory() {
  // Another thread, or a second failure while ending: only the standard's bad_alloc is left.
  if (!reserve || std::this_thread::get_id() != programThread) {
    std::set_new_handler(nullptr);
    return;
  }
  reserve.reset();
  const std::string message = "Out of memory!";
  const std::string cause = "the host has no more memory for the door";
  if (!sessionStarted) FailStartUp(message, cause);
  ShowFailure({message, cause});  // the sysop's to know; the caller only sees the door end
  ExitDoor(DoorEnd::failed);
}

}  // namespace

void EndDoorWhenMemoryRunsOut(size_t reserveBytes) {
  reserve = std::make_unique_for_overwrite<char[]>(reserveBytes);  // never touched: no cost
  programThread = std::this_thread::get_id();
  sessionStarted = false;
  std::set_new_handler(OutOfMemory);
}

void NoteSessionStarted() { sessionStarted = true; }
