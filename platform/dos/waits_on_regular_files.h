#pragma once
// Whether O_NONBLOCK, which every DOS open carries so that a FIFO or a device cannot hold it,
// still changes anything once the descriptor is known to be a regular file.
#include <sys/stat.h>
#include <sys/vfs.h>

namespace quillon {

// False on the local filesystems, whose regular files never wait for anyone, with or without
// the flag; true elsewhere (FUSE passes it to its server, a network filesystem may honour it),
// so that the flag is cleared there. Asked of the filesystem once per device a run sees.
bool NonBlockingMatters(int fd, const struct stat& status);

// Whether statfs(2)'s f_type names a local filesystem. f_type is an int on 32-bit ARM, where
// the magic numbers from 80000000h on (Btrfs, ramfs, F2FS) come as negative ones.
bool LocalFilesystemType(decltype(statfs::f_type) type);

}  // namespace quillon
