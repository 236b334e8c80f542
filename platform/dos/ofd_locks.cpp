#include "platform/dos/ofd_locks.h"

#include <cerrno>

namespace quillon {

struct flock OfdRange(short type, off_t start, off_t length) {
  // The zeroing matters for l_pid: the OFD commands fail with EINVAL unless it is 0.
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return lock;
}

int OfdLockControl(int fd, int command, struct flock& lock) {
  int result;
  do {
    result = fcntl(fd, command, &lock);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace quillon
