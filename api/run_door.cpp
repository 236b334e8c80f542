/*
 * Stores the door's name and version and sets the program title, then hands control to
 * RunDoorProgram and returns its result. Without a version the title is the name alone.
 */
#include "quillon/api/run_door.h"

#include "platform/pc/program_name.h"
#include "quillon/door.h"

namespace quillon {

int RunDoor(int argc, char** argv, const DoorIdentity& identity, DoorProgram program,
            DoorProgram check, ListProgram list) {
  doorConfig.doorName = identity.name;
  doorConfig.doorVersion = identity.version;
  SetProgramTitle(identity.version.empty() ? identity.name
                                           : identity.name + " " + identity.version);
  return RunDoorProgram(argc, argv, program, check, list);
}

}  // namespace quillon
