#include "platform/dos/waits_on_regular_files.h"

#include <sys/vfs.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace quillon {

namespace {

// statfs(2)'s f_type of filesystems whose regular-file reads and writes ignore O_NONBLOCK.
constexpr uint32_t localFilesystems[] = {
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // XFS
    0x9123683E,  // Btrfs
    0x01021994,  // tmpfs
    0x858458F6,  // ramfs
    0xF2F52010,  // F2FS
};

// The devices seen so far and whether the flag matters on each: a run sees one or two.
std::vector<std::pair<dev_t, bool>> devices;

}  // namespace

// The magic numbers are 32 bits: compared as such, whatever width and sign f_type has here.
bool LocalFilesystemType(decltype(statfs::f_type) type) {
  return std::find(std::begin(localFilesystems), std::end(localFilesystems), uint32_t(type)) !=
         std::end(localFilesystems);
}

bool NonBlockingMatters(int fd, const struct stat& status) {
  for (const auto& [device, matters] : devices)
    if (device == status.st_dev) return matters;
  struct statfs filesystem;
  const bool matters = fstatfs(fd, &filesystem) != 0 || !LocalFilesystemType(filesystem.f_type);
  devices.emplace_back(status.st_dev, matters);
  return matters;
}

}  // namespace quillon
