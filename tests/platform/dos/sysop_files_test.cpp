// Files the sysop names: only a regular file is opened, never waiting on a FIFO, and a final
// link only when the caller allows it.
#include "platform/dos/sysop_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/temp_folder.h"

namespace quillon {

namespace {

TEST(SysopFiles, OnlyARegularFileOpens) {
  const TempFolder folder("quillon-sysop-files");
  folder.Write("file", "text");
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(folder / "file", folder / "link");
  std::filesystem::create_directory(folder / "folder");
  const int append = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW;
  const struct {
    std::string path;
    int flags;
    std::string problem;  // empty: opened
  } cases[] = {
      {folder / "file", append, ""},
      {folder / "new", append, ""},
      {folder / "link", O_RDONLY, ""},  // followed when allowed
      {folder / "link", append, "not a regular file (a symbolic link)"},
      {folder / "fifo", append, "not a regular file (a FIFO)"},    // nobody reads it: ENXIO
      {folder / "fifo", O_RDONLY, "not a regular file (a FIFO)"},  // nobody writes it
      {folder / "folder", append, "not a regular file (a folder)"},
      {folder / "folder", O_RDONLY, "not a regular file (a folder)"},
      {"/dev/null", append, "not a regular file (a character device)"},
      {folder / "missing/file", append, "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + (c.flags == O_RDONLY ? " to read" : " to append"));
    std::string problem;
    const int fd = OpenSysopFile(c.path, c.flags, 0600, problem);
    EXPECT_EQ(problem, c.problem);
    EXPECT_EQ(fd >= 0, c.problem.empty());
    if (fd < 0) continue;
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "blocking again once open";
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    close(fd);
  }
  struct stat status {};
  ASSERT_EQ(stat((folder / "new").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(folder.Read("file"), "text");
}

}  // namespace

}  // namespace quillon
