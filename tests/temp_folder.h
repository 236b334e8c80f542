#pragma once
// Folders a test makes for itself. Each is removed when its object goes, which is also when
// the test failed; one still there when the program ends inside a test (the exit a death
// test expects, or one by mistake) is removed by an end routine of the process that made it.
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

#include "platform/dos/dos.h"

namespace quillon {

class TempFolder;

namespace tempfolder {

inline std::set<const TempFolder*>& Live();

}  // namespace tempfolder

class TempFolder {
 public:
  // Below the system's temporary folder (TMPDIR), named after what it holds.
  explicit TempFolder(const std::string& name = "quillon-test") : owner(getpid()) {
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    path = pattern;
    tempfolder::Live().insert(this);
  }
  ~TempFolder() {
    tempfolder::Live().erase(this);
    Remove();
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path; }
  std::string operator/(const std::string& relative) const { return (path / relative).string(); }

  // Writes a file below the folder, making the folders on its way.
  void Write(const std::string& relative, const std::string& content) const {
    const std::filesystem::path file = path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream file(path / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  // Only the process that made the folder removes it: a child forked meanwhile shares it.
  void Remove() const {
    if (getpid() != owner) return;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }

 private:
  std::filesystem::path path;
  pid_t owner;
};

namespace tempfolder {

inline void RemoveLive() {
  for (const TempFolder* folder : Live()) folder->Remove();
}

inline std::set<const TempFolder*>& Live() {
  static std::set<const TempFolder*> live;
  // Registered after the set exists, so it runs before the set is destroyed.
  static const bool removedAtExit = std::atexit(RemoveLive) == 0;
  (void)removedAtExit;
  return live;
}

}  // namespace tempfolder

// A temporary folder as DOS drive C of a freshly installed DOS. The working directory at its
// making is put back when it goes, whatever the test or the door's shell did meanwhile.
class TempDosDrive : public TempFolder {
 public:
  explicit TempDosDrive(const std::string& name = "quillon-drive",
                        const std::string& commandTail = "")
      : TempFolder(name), workingDirectory(std::filesystem::current_path()) {
    InstallDos(commandTail, {{'C', Path().string()}});
  }
  ~TempDosDrive() {
    std::error_code ignored;
    std::filesystem::current_path(workingDirectory, ignored);
  }

  // The process works in the drive's root until the drive goes.
  void Enter() const { std::filesystem::current_path(Path()); }

 private:
  std::filesystem::path workingDirectory;
};

}  // namespace quillon
