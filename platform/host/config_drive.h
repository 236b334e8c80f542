#pragma once
// The configuration file named by its host path, the first thing a Linux sysop types
// (`quillon /srv/bbs/quillon.cfg`, or `quillon quillon.cfg` in the board's folder). The
// program only reads DOS paths, so the command tail's first word becomes the DOS path of the
// file, reached as a drop file named by --dropfile is.
#include <string>

#include "platform/host/host_options.h"

namespace quillon {

// Whether the tail's first word names a host file rather than a DOS path: a DOS path has a
// drive letter or a `\`; a host path has a `/`; a bare name is one only when the sysop mapped
// no drive and it names a file of the current folder.
bool NamesHostFile(const std::string& word, bool drivesGiven);

// Puts the DOS path of a host file in place of the first word, mapping its folder where no
// drive holds it; a word that names no host file, or one out of reach, stays as written for
// the program's own words on it.
void HandConfigFile(HostOptions& options);

}  // namespace quillon
