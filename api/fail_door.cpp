#include "quillon/api/fail_door.h"

#include "door/session_failure.h"
#include "quillon/door.h"
#include "quillon/print.h"

namespace quillon {

void FailDoor(const std::string& message) {
  if (!SessionStarted()) FailStartUp(message);
  // Messages quote paths and names: an "@" in one is a character, not a code.
  PrintLiteral(message, 1, 1, lightRed);
  ReportFailure({message});
  ExitDoor(DoorEnd::failed);
}

}  // namespace quillon
