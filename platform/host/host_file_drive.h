#pragma once
// A host file the sysop names by its host path (a drop file, the configuration file) reached
// by the program, which only sees DOS paths: through a drive that already holds its folder,
// else through a drive of its own for that folder.
#include <string>
#include <vector>

#include "platform/host/host_options.h"

namespace quillon {

// The file's DOS path, using `\`; a drive of its own is added to `drives` with the highest
// free letter. Empty, with the reason in `problem`, when its folder cannot be found or every
// letter is in use.
std::string ReachHostFile(const std::string& hostFile, std::vector<DosDrive>& drives,
                          std::string& problem);

}  // namespace quillon
