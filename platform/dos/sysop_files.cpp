#include "platform/dos/sysop_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/file_kind.h"
#include "platform/dos/owned_fd.h"

namespace quillon {

namespace {

std::string NotRegular(mode_t mode) {
  return std::string("not a regular file (") + KindOfFile(mode) + ")";
}

}  // namespace

int OpenSysopFile(const std::string& hostPath, int flags, mode_t mode, std::string& problem) {
  // O_NONBLOCK: a FIFO opens at once (or fails with ENXIO) instead of waiting for its far end;
  // it is refused below all the same.
  OwnedFd opened(open(hostPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode));
  const int fd = opened.Get();
  struct stat status {};
  if (!opened.Valid()) {
    const int error = errno;
    // The errors that mean "no regular file here" say what is there instead.
    const bool notRegular = (error == ELOOP || error == ENXIO || error == EISDIR) &&
                            lstat(hostPath.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
    problem = notRegular ? NotRegular(status.st_mode) : std::strerror(error);
    return -1;
  }
  const bool known = fstat(fd, &status) == 0;
  if (known && !S_ISREG(status.st_mode)) {
    problem = NotRegular(status.st_mode);
  } else if (!known || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    problem = std::strerror(errno);
  } else {
    return opened.Release();
  }
  return -1;
}

}  // namespace quillon
