#include "platform/dos/waits_on_regular_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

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
  if (!LocalFilesystemType(where.f_type))
    GTEST_SKIP() << "the temporary folder is on filesystem " << std::hex << where.f_type;
  std::vector<std::pair<std::string, bool>> cases = {{local, false}};
  // qemu-user opens a file of its own making for /proc/self/stat.
  if (!std::getenv("QUILLON_EMULATOR")) cases.emplace_back("/proc/self/stat", true);
  for (const auto& [path, matters] : cases) {
    const Opened opened = OpenFile(path);
    ASSERT_EQ(statfs(path.c_str(), &where), 0);
    EXPECT_EQ(where.f_type == procFilesystem, matters) << path;
    EXPECT_EQ(NonBlockingMatters(opened.fd, opened.status), matters) << path;
    EXPECT_EQ(NonBlockingMatters(opened.fd, opened.status), matters) << path;
    close(opened.fd);
  }
}

// f_type as statfs(2) fills it in: on 32-bit ARM an int, negative from 80000000h on.
TEST(NonBlockingMatters, FilesystemTypesOfEveryWidth) {
  using Type = decltype(statfs::f_type);
  const struct {
    uint32_t magic;
    bool local;
  } cases[] = {
      {0xEF53, true},      {0x58465342, true}, {0x9123683E, true}, {0x01021994, true},
      {0x858458F6, true},  {0xF2F52010, true}, {0x9FA0, false},    {0x65735546, false},
      {0xFF534D42, false}, {0x6969, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LocalFilesystemType(Type(c.magic)), c.local) << std::hex << c.magic;
  }
}

}  // namespace

}  // namespace quillon
