#pragma once
// A host descriptor with one owner, closed when the owner is done with it: no path out of a
// function, an error's included, has to close it by hand.
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace quillon {

class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int owned) : fd(owned) {}
  ~OwnedFd() { Reset(); }
  OwnedFd(OwnedFd&& other) noexcept : fd(other.Release()) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;

  int Get() const { return fd; }
  bool Valid() const { return fd >= 0; }
  // The descriptor, no longer owned here.
  int Release() { return std::exchange(fd, -1); }
  // Closes the one held, if any, and holds `next`. errno stays as it was: an error path's
  // errno is still its caller's to read.
  void Reset(int next = -1) {
    if (fd >= 0) {
      const int error = errno;
      close(fd);
      errno = error;
    }
    fd = next;
  }
  // Closes it now and answers as close() does (-1 and errno: written bytes may not have
  // reached the file); 0 when none was held.
  int Close() { return fd >= 0 ? close(std::exchange(fd, -1)) : 0; }

 private:
  int fd = -1;
};

}  // namespace quillon
