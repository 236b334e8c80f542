#pragma once
// Files the sysop names on the command line (the run log, a key file), opened as a careful
// daemon opens them: a FIFO with nobody at its far end cannot hold the door in open(), and
// only a regular file is taken, whatever the name turns out to be.
#include <sys/types.h>

#include <string>

namespace quillon {

// The descriptor of the regular file at `hostPath`, opened with `flags` (O_CLOEXEC and O_NOCTTY
// added; O_NOFOLLOW when the caller gives it) and blocking again; -1 when it cannot be opened
// or is no regular file, with the reason in words in `problem` ("not a regular file (a
// FIFO)").
int OpenSysopFile(const std::string& hostPath, int flags, mode_t mode, std::string& problem);

}  // namespace quillon
