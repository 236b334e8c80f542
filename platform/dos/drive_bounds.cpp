// Host files are reached only from inside the drives. Anybody who may write in a BBS's folders
// can put a link there (a PCBOARD.SYS that names /etc/shadow), and a door that runs as root
// would read or rewrite whatever it names. So a path is walked from its drive's root one
// folder at a time, each opened relative to the one before without following links; a link is
// read and followed by hand, and only while what it names stays inside a mapped drive's
// folder. The last name is opened relative to its folder's handle the same way, so no link
// made or changed between a check and an open can lead outside: there is no such gap.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos/dos_kernel.h"
#include "platform/dos/path_cache.h"
#include "platform/dos/real_path.h"

namespace quillon {

namespace {

constexpr int mostLinks = 40;  // as the host follows them before it gives up (ELOOP)

// A drive's folder as the host names it after every link; asked once, as the drive table
// stands for the whole run.
const std::string& RealRoot(const std::string& hostDir) {
  static std::map<std::string, std::string> roots;
  auto known = roots.find(hostDir);
  if (known == roots.end()) known = roots.emplace(hostDir, RealPath(hostDir)).first;
  return known->second;
}

// The length of `root` without the slashes it may end with ("/srv/bbs/" as a drive's folder).
size_t TopLength(const std::string& root) {
  size_t length = root.size();
  while (length > 0 && root[length - 1] == '/') --length;
  return length;
}

bool Below(const std::string& root, const std::string& place) {
  const size_t length = TopLength(root);
  return place.compare(0, length, root, 0, length) == 0 &&
         (place.size() == length || place[length] == '/');
}

// The names of `path` in turn, "." and ".." taken by their words: applied to a folder that has
// no link in it, which is what a link's target is read against.
std::string Normalized(const std::string& path) {
  std::vector<std::string> names;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(pos, end - pos);
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    pos = end + 1;
  }
  std::string joined;
  for (const std::string& name : names) joined += "/" + name;
  return joined.empty() ? "/" : joined;
}

// What the link `name` in `folder` names, as a place with no "." or ".." left; false when it
// is no link (errno as the host left it).
bool LinkTarget(int folder, const std::string& real, const std::string& name, std::string& target) {
  char named[PATH_MAX];
  const int before = errno;
  const ssize_t length = readlinkat(folder, name.c_str(), named, sizeof named - 1);
  if (length <= 0) {
    errno = before;
    return false;
  }
  const std::string text(named, size_t(length));
  target = Normalized(text[0] == '/' ? text : Normalized(real + "/" + text));
  return true;
}

void (*beforeLastOpen)() = nullptr;

std::shared_ptr<const HostFolder> OpenRoot(const DosDrive& drive) {
  const std::string& real = RealRoot(drive.hostDir);
  if (real.empty()) return nullptr;
  OwnedFd fd(open(drive.hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.Valid()) return nullptr;
  return std::make_shared<const HostFolder>(std::move(fd), real);
}

int OpenFolder(int parent, const std::string& name) {
  const int flags = O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  const int fd = openat(parent, name.c_str(), O_RDONLY | flags);
  // A folder that may be searched but not read is still a way through.
  if (fd < 0 && errno == EACCES) return openat(parent, name.c_str(), O_PATH | flags);
  return fd;
}

// The drive `path` lies in, by the names HostPath made or by a link's real target, and in
// `below` the length of the drive's folder in it; null when it lies in none.
const DosDrive* DriveHolding(const std::string& path, size_t& below) {
  const DosDrive* in = nullptr;
  below = 0;
  for (const DosDrive& drive : MappedDrives()) {
    for (const std::string* top : {&drive.hostDir, &RealRoot(drive.hostDir)}) {
      if (!top->empty() && Below(*top, path) && (!in || TopLength(*top) > below)) {
        in = FindDrive(drive.letter);
        below = TopLength(*top);
      }
    }
  }
  return in;
}

// The walk goes on at what a link on the way names, the rest of the path after it.
std::shared_ptr<const HostFolder> FollowLink(const std::string& target, int& links, bool& outside) {
  if (++links > mostLinks) {
    errno = ELOOP;
    return nullptr;
  }
  return WalkToFolder(Normalized(target), links, outside);
}

}  // namespace

std::shared_ptr<const HostFolder> WalkToFolder(const std::string& path, int& links, bool& outside) {
  size_t below = 0;
  const DosDrive* in = DriveHolding(path, below);
  if (!in) {
    outside = true;
    errno = EACCES;
    return nullptr;
  }
  std::shared_ptr<const HostFolder> folder = OpenRoot(*in);
  if (!folder) return nullptr;
  std::string real = folder->real;
  OwnedFd own;  // the folder reached, below the root
  size_t pos = below + 1;
  while (pos < path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(pos, end - pos);
    pos = end + 1;
    if (name.empty()) continue;
    const int parent = own.Valid() ? own.Get() : folder->fd.Get();
    OwnedFd next(OpenFolder(parent, name));
    if (!next.Valid()) {
      const int failure = errno;
      std::string target;
      const bool isLink =
          (failure == ELOOP || failure == ENOTDIR) && LinkTarget(parent, real, name, target);
      own.Reset();
      errno = failure;
      if (!isLink) return nullptr;
      return FollowLink(target.append(path, std::min(end, path.size())), links, outside);
    }
    own = std::move(next);
    if (real != "/") real += '/';
    real += name;
  }
  if (!own.Valid()) return folder;  // the root itself
  return std::make_shared<const HostFolder>(std::move(own), real);
}

namespace {

void SplitLast(std::string_view path, std::string_view& folder, std::string_view& name) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) {
    folder = ".";
    name = path;
  } else {
    folder = slash == 0 ? std::string_view("/") : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
  if (name.empty()) name = ".";
}

int Outside(const std::string& hostPath, char letter) {
  NoteError(dosAccessDenied, hostPath + ": it lies outside drive " + std::string(1, letter) + ":");
  return leadsOutside;
}

}  // namespace

std::string HostFolder::PathOf(const std::string& name) const {
  return real == "/" ? "/" + name : real + "/" + name;
}

void SetBeforeLastOpenHook(void (*hook)()) { beforeLastOpen = hook; }

int FindInsideDrives(const std::string& hostPath, char letter, DrivePlace& place) {
  std::string_view folder, name;
  SplitLast(hostPath, folder, name);
  place.name.assign(name);
  int links = 0;
  bool outside = false;
  place.folder = ThePathCache().FolderAt(folder, links, outside);
  if (outside) return Outside(hostPath, letter);
  return place.folder ? 0 : errno;
}

InsideOpen OpenInsideDrives(const std::string& hostPath, char letter, int flags, mode_t mode,
                            DrivePlace& place) {
  std::string_view path = hostPath;
  std::string target;  // where the last link led
  int links = 0;
  for (;;) {
    std::string_view folder, name;
    SplitLast(path, folder, name);
    place.name.assign(name);
    bool outside = false;
    place.folder = ThePathCache().FolderAt(folder, links, outside);
    if (outside) return {OwnedFd(), Outside(hostPath, letter)};
    if (!place.folder) return {OwnedFd(), errno};
    if (beforeLastOpen) beforeLastOpen();
    OwnedFd fd(
        openat(place.folder->fd.Get(), place.name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd.Valid()) return {std::move(fd), 0};
    const int failure = errno;
    std::string next;
    if (failure != ELOOP ||
        !LinkTarget(place.folder->fd.Get(), place.folder->real, place.name, next)) {
      return {OwnedFd(), failure};
    }
    if (++links > mostLinks) return {OwnedFd(), ELOOP};
    target = std::move(next);
    path = target;
  }
}

}  // namespace quillon
