#pragma once
/// @file
/// The door's own lines of its configuration file.
#include <string>
#include <vector>

namespace quillon {

/// The configuration file's lines after the framework's first four, read at the first call
/// (StartDoor must have run) with their trailing blanks taken off; the file is closed then.
/// Line 5 of the file is element 0.
const std::vector<std::string>& ConfigurationLines();

/// The configuration file's name as the sysop wrote it, for messages about its lines.
const std::string& ConfigurationName();

}  // namespace quillon
