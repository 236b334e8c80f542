#pragma once
// A host path as the host names it after every link, for comparing folders: the drives' own
// folders, the folder a program starts in, the folder of a file named on the command line.
#include <string>

namespace quillon {

// Empty, errno saying why, when the path cannot be found.
std::string RealPath(const std::string& path);

}  // namespace quillon
