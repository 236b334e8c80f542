#pragma once
// The drop file named by its host path, as Linux BBSes hand it to a door (Synchronet's %f,
// ENiGMA½'s {dropFilePath}, ...). The program only sees DOS paths, so the file's folder is
// reached through a drive that already holds it, else through a drive of its own, and the
// program is told the file's DOS path by the word "DROPFILE=" and that path, put right after
// the configuration file's name in the command tail.
#include <string>

#include "platform/host/host_options.h"

namespace quillon {

// False, with the reason on stderr, when the path cannot be handed over (its folder missing,
// no drive letter left, a blank in the file's name).
bool HandDropFile(HostOptions& options);

}  // namespace quillon
