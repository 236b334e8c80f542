// Where a host path really is, after every symbolic link, and whether that lies inside the
// drives. Anybody who may write in a BBS's folders can put a link there (a PCBOARD.SYS that
// names /etc/shadow), and a door that runs as root would read or rewrite whatever it names:
// DOS refuses a file whose real place is outside every mapped drive's folder.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/dos/dos_kernel.h"

namespace {

constexpr int mostLinks = 40;  // as the host follows them before it gives up (ELOOP)

std::string Real(const std::string& path) {
  std::unique_ptr<char, void (*)(void*)> real(realpath(path.c_str(), nullptr), std::free);
  return real ? std::string(real.get()) : std::string();
}

std::string Folder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string LastName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The place `path` names after every link, also when its last names do not exist yet (a
// file about to be made, or a link that leads to nothing: opening it to write would make the
// file it names). Empty when the host cannot tell: then no open can reach it either.
std::string RealLocation(std::string path) {
  for (int links = 0; links <= mostLinks; ++links) {
    if (std::string real = Real(path); !real.empty()) return real;
    if (errno != ENOENT) return {};
    struct stat status;
    if (lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
      char target[PATH_MAX];
      const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
      if (length <= 0) return {};
      const std::string named(target, size_t(length));
      path = named[0] == '/' ? named : Folder(path) + "/" + named;
      continue;
    }
    const std::string folder = Folder(path);
    if (folder == path) return {};
    const std::string realFolder = RealLocation(folder);
    if (realFolder.empty()) return {};
    return (realFolder == "/" ? "" : realFolder) + "/" + LastName(path);
  }
  return {};
}

// A drive's folder as the host names it after every link; asked once, as the drive table
// stands for the whole run.
const std::string& RealRoot(const std::string& hostDir) {
  static std::map<std::string, std::string> roots;
  auto known = roots.find(hostDir);
  if (known == roots.end()) known = roots.emplace(hostDir, Real(hostDir)).first;
  return known->second;
}

bool Below(const std::string& root, const std::string& place) {
  if (root == "/") return true;
  return place.compare(0, root.size(), root) == 0 &&
         (place.size() == root.size() || place[root.size()] == '/');
}

// Where the file a descriptor has open lies, as the host names it (a name it reached through
// links has none of them left in it).
std::string OpenedLocation(const std::string& descriptorLink) {
  char place[PATH_MAX];
  const ssize_t length = readlink(descriptorLink.c_str(), place, sizeof place - 1);
  return length > 0 ? std::string(place, size_t(length)) : std::string();
}

}  // namespace

uint16_t CheckInsideDrives(const std::string& hostPath, char letter, std::string& real,
                           const std::string& opened) {
  real = opened.empty() ? RealLocation(hostPath) : OpenedLocation(opened);
  if (real.empty()) {
    real = hostPath;  // the host's own error will tell why it cannot be opened
    return dosOk;
  }
  for (const DosDrive& drive : MappedDrives()) {
    const std::string& root = RealRoot(drive.hostDir);
    if (!root.empty() && Below(root, real)) return dosOk;
  }
  return NoteError(dosAccessDenied,
                   hostPath + ": it lies outside drive " + std::string(1, letter) + ":");
}
