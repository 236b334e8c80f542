#pragma once
/// @file
/// A door's program with its name and version: main hands both to RunDoor.
#include <string>

#include "quillon/host.h"

namespace quillon {

/// A door's name and version, given once: --version shows "NAME VERSION (quillon X.Y.Z)" and
/// the sysop's status line shows both.
struct DoorIdentity {
  /// The door's name ("Quillon Bulletins").
  std::string name;
  /// The door's version ("1.0").
  std::string version;
};

/// Runs the door's program as RunDoorProgram does, under the door's identity:
/// int main(int argc, char** argv) { return quillon::RunDoor(argc, argv, {"My Door", "1.0"},
/// Program); }
int RunDoor(int argc, char** argv, const DoorIdentity& identity, DoorProgram program,
            DoorProgram check = nullptr, ListProgram list = nullptr);

}  // namespace quillon
