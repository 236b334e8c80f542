// One owner closes a descriptor once: moving hands it over, Release gives it away.
#include "platform/dos/owned_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>

namespace quillon {

namespace {

// F_GETFD changes nothing and fails with EBADF on a number that names no descriptor, so this is a
// pure probe. It asks about the number only: a later open that reuses it would count as open too.
bool IsOpen(int fd) { return fcntl(fd, F_GETFD) >= 0; }

TEST(OwnedFdTest, ClosesOnceWhereverItWasMovedTo) {
  int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    OwnedFd first(fd);
    OwnedFd second(std::move(first));
    OwnedFd third;
    third = std::move(second);
    EXPECT_EQ(third.Get(), fd);
    EXPECT_TRUE(IsOpen(fd));
  }
  EXPECT_FALSE(IsOpen(fd)) << "closed by its last owner";

  fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  {
    OwnedFd given(fd);
    EXPECT_EQ(given.Release(), fd);
  }
  EXPECT_TRUE(IsOpen(fd)) << "given away, not closed";

  OwnedFd held(fd);
  // Opened while fd is still held, so the two numbers differ and the checks below can tell them
  // apart.
  const int other = open("/dev/null", O_RDONLY | O_CLOEXEC);
  errno = ENOENT;
  held.Reset(other);
  EXPECT_EQ(errno, ENOENT) << "an error path's errno survives the close";
  EXPECT_FALSE(IsOpen(fd));
  EXPECT_EQ(held.Close(), 0);
  EXPECT_FALSE(IsOpen(other));
  EXPECT_EQ(held.Close(), 0) << "nothing held";
}

}  // namespace

}  // namespace quillon
