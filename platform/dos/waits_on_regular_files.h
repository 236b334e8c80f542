#pragma once
// Whether O_NONBLOCK, which every DOS open carries so that a FIFO or a device cannot hold it,
// still changes anything once the descriptor is known to be a regular file.
#include <sys/stat.h>

namespace quillon {

// False on the local filesystems, whose regular files never wait for anyone, with or without
// the flag; true elsewhere (FUSE passes it to its server, a network filesystem may honour it),
// so that the flag is cleared there. Asked of the filesystem once per device a run sees.
bool NonBlockingMatters(int fd, const struct stat& status);

}  // namespace quillon
