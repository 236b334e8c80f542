#include "door/session_failure.h"

#include "door/exit_door.h"
#include "door/start_up.h"

namespace quillon {

namespace {

bool sessionStarted = false;

}  // namespace

void NoteSessionStarted() { sessionStarted = true; }

bool SessionStarted() { return sessionStarted; }

void FailDoor(const std::string& message, const std::string& cause) {
  if (!sessionStarted) FailStartUp(message, cause);
  ShowFailure({message, cause});  // the sysop's to know; the caller only sees the door end
  ExitDoor(DoorEnd::failed);
}

}  // namespace quillon
