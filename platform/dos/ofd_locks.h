#pragma once
// Open-file-description locks, the host mechanism under both the sharing modes and the
// byte-range locks: they belong to one open of a file, as SHARE's locks belong to a handle.
#include <fcntl.h>

namespace quillon {

struct flock OfdRange(short type, off_t start, off_t length);

// fcntl with F_OFD_SETLK or F_OFD_GETLK, again when a signal interrupts it; fcntl's result.
int OfdLockControl(int fd, int command, struct flock& lock);

}  // namespace quillon
