#include "platform/dos/waits_on_regular_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/temp_folder.h"

namespace quillon {

namespace {

constexpr long procFilesystem = 0x9FA0;

struct Opened {
  int fd;
  struct stat status;
};

Opened OpenFile(const std::string& path) {
  Opened opened{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), {}};
  EXPECT_GE(opened.fd, 0) << path;
  EXPECT_EQ(fstat(opened.fd, &opened.status), 0);
  return opened;
}

// The temporary folder is on the machine's own disk or in memory; /proc is neither, and a
// filesystem that is not known to ignore the flag keeps it cleared. Asked twice, so that the
// second answer is the remembered one.
TEST(NonBlockingMatters, OnlyOffTheLocalFilesystems) {
  TempFolder folder("quillon-nonblocking");
  const std::string local = folder.Path().string() + "/FILE";
  std::ofstream(local) << "text";
  struct statfs where;
  ASSERT_EQ(statfs(local.c_str(), &where), 0);
  if (where.f_type != 0xEF53 && where.f_type != 0x01021994 && where.f_type != 0x58465342 &&
      where.f_type != 0x9123683E)
    GTEST_SKIP() << "the temporary folder is on filesystem " << std::hex << where.f_type;
  for (const auto& [path, matters] :
       {std::pair<std::string, bool>{local, false}, {"/proc/self/stat", true}}) {
    const Opened opened = OpenFile(path);
    ASSERT_EQ(statfs(path.c_str(), &where), 0);
    EXPECT_EQ(where.f_type == procFilesystem, matters) << path;
    EXPECT_EQ(NonBlockingMatters(opened.fd, opened.status), matters) << path;
    EXPECT_EQ(NonBlockingMatters(opened.fd, opened.status), matters) << path;
    close(opened.fd);
  }
}

}  // namespace

}  // namespace quillon
