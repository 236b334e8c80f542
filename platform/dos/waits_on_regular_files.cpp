#include "platform/dos/waits_on_regular_files.h"

#include <sys/vfs.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace quillon {

namespace {

// statfs(2)'s f_type of filesystems whose regular-file reads and writes ignore O_NONBLOCK.
constexpr int64_t localFilesystems[] = {
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // XFS
    0x9123683E,  // Btrfs
    0x01021994,  // tmpfs
    0x858458F6,  // ramfs
    0xF2F52010,  // F2FS
};

bool LocalFilesystem(int fd) {
  struct statfs filesystem;
  if (fstatfs(fd, &filesystem) != 0) return false;
  return std::find(std::begin(localFilesystems), std::end(localFilesystems),
                   int64_t(filesystem.f_type)) != std::end(localFilesystems);
}

// The devices seen so far and whether the flag matters on each: a run sees one or two.
std::vector<std::pair<dev_t, bool>> devices;

}  // namespace

bool NonBlockingMatters(int fd, const struct stat& status) {
  for (const auto& [device, matters] : devices)
    if (device == status.st_dev) return matters;
  const bool matters = !LocalFilesystem(fd);
  devices.emplace_back(status.st_dev, matters);
  return matters;
}

}  // namespace quillon
