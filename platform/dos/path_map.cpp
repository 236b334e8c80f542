// DOS paths onto host paths: drive letters through the drive table, `\` and `/` as
// separators, and each name that does not exist as written matched ignoring case, since DOS
// names have no case and the BBS's files on Linux may have any. Every path is resolved inside
// one drive, as DOS resolves it: what a drop file or a configuration names can never reach a
// host file outside the folders the drives map.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/dos/dos_kernel.h"
#include "platform/dos/host_errors.h"

namespace {

constexpr char bootDrive = 'C';

// A drive and its current folder, as host names below its root.
struct MappedDrive {
  DosDrive drive;
  std::vector<std::string> currentFolder;
};

std::vector<MappedDrive> driveTable;
char currentDrive = bootDrive;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Join in place: the path grows where it stands instead of being built anew per name.
void Append(std::string& path, const std::string& name) {
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
}

bool EntryExists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

std::string UpperName(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) c = UpperAscii(c);
  return upper;
}

// What a directory held when it was last read: every name, and by upper-case name the first
// of those in byte order, so the same path always finds the same file. Kept between lookups:
// a BBS directory may hold thousands of names, and the door opens a file in it per node.
struct DirectoryNames {
  std::unordered_set<std::string> names;
  std::unordered_map<std::string, std::string> byUpperName;
};

std::unordered_map<std::string, DirectoryNames> directories;

const DirectoryNames* ReadDirectory(const std::string& where) {
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(where.c_str()), closedir);
  if (!listing) {
    if (!IsOrdinaryHostError(errno)) ReportHostError("read directory", where, errno);
    directories.erase(where);
    return nullptr;
  }
  DirectoryNames& read = directories[where];
  read = DirectoryNames{};
  while (const dirent* entry = readdir(listing.get())) {
    const std::string candidate = entry->d_name;
    read.names.insert(candidate);
    auto [slot, added] = read.byUpperName.try_emplace(UpperName(candidate), candidate);
    if (!added && candidate < slot->second) slot->second = candidate;
  }
  return &read;
}

// `name` as written when the directory holds it, else the entry it names ignoring case.
std::string Answer(const DirectoryNames& directory, const std::string& name) {
  if (directory.names.count(name)) return name;
  auto entry = directory.byUpperName.find(UpperName(name));
  return entry == directory.byUpperName.end() ? std::string() : entry->second;
}

// The entry of `dir` that `name` names; empty when there is none. The listing read before
// answers without asking the host again: a file gone since makes its open fail, and the
// opener then forgets the listings (ForgetDirectoryNames) and looks again. A name the listing
// lacks may have been made since, so the directory is read anew before the answer is no. (A
// file made since in another case beside one the listing matches is seen once the listings
// are read again.)
std::string FindEntry(const std::string& dir, const std::string& name) {
  static const std::string here = ".";
  const std::string& where = dir.empty() ? here : dir;
  auto known = directories.find(where);
  if (known != directories.end()) {
    std::string found = Answer(known->second, name);
    if (!found.empty()) return found;
  }
  const DirectoryNames* fresh = ReadDirectory(where);
  // A folder that can be searched but not listed still has the names written exactly.
  if (!fresh) return EntryExists(Join(dir, name)) ? name : std::string();
  return Answer(*fresh, name);
}

// The folders of `inside` below `root`, when `inside` is `root` or lies below it.
bool FoldersBelow(const std::string& root, const std::string& inside,
                  std::vector<std::string>& folders) {
  if (inside.compare(0, root.size(), root) != 0) return false;
  if (inside.size() > root.size() && inside[root.size()] != '/' && root != "/") return false;
  folders.clear();
  size_t pos = root.size();
  while (pos < inside.size()) {
    size_t end = inside.find('/', pos);
    if (end == std::string::npos) end = inside.size();
    if (end > pos) folders.push_back(inside.substr(pos, end - pos));
    pos = end + 1;
  }
  return true;
}

std::string RealPath(const std::string& path) {
  std::unique_ptr<char, void (*)(void*)> real(realpath(path.c_str(), nullptr), std::free);
  return real ? std::string(real.get()) : std::string();
}

// A program started from a host folder inside a drive has that folder as the drive's current
// one, as a BBS that changes to the door's folder before starting it expects.
std::vector<std::string> StartingFolder(const std::string& hostDir) {
  std::vector<std::string> folders;
  const std::string root = RealPath(hostDir);
  const std::string here = RealPath(".");
  if (root.empty() || here.empty() || !FoldersBelow(root, here, folders)) folders.clear();
  return folders;
}

MappedDrive* FindMapped(char letter) {
  for (MappedDrive& mapped : driveTable) {
    if (mapped.drive.letter == UpperAscii(letter)) return &mapped;
  }
  return nullptr;
}

}  // namespace

bool DriveLetter(const std::string& dosPath, char& letter) {
  if (dosPath.size() < 2 || dosPath[1] != ':') return false;
  letter = UpperAscii(dosPath[0]);
  return letter >= 'A' && letter <= 'Z';
}

const DosDrive* FindDrive(char letter) {
  const MappedDrive* mapped = FindMapped(letter);
  return mapped ? &mapped->drive : nullptr;
}

void SetDriveTable(const std::vector<DosDrive>& drives) {
  driveTable.clear();
  ForgetFolderHandles();
  for (const DosDrive& drive : drives) {
    MappedDrive mapped{{UpperAscii(drive.letter), drive.hostDir}, {}};
    if (FindMapped(mapped.drive.letter)) continue;  // the first mapping of a letter holds
    mapped.currentFolder = StartingFolder(drive.hostDir);
    driveTable.push_back(mapped);
  }
  currentDrive = bootDrive;
}

std::vector<DosDrive> MappedDrives() {
  std::vector<DosDrive> drives;
  for (const MappedDrive& mapped : driveTable) drives.push_back(mapped.drive);
  return drives;
}

uint16_t DosSelectDrive(char letter) {
  if (!FindMapped(letter)) return dosInvalidDrive;
  currentDrive = UpperAscii(letter);
  return dosOk;
}

char DosCurrentDrive() { return currentDrive; }

void ForgetDirectoryNames() {
  directories.clear();
  ForgetFolderHandles();
}

std::string HostPath(const std::string& givenPath, uint16_t& error) {
  error = dosOk;
  // DOS paths end at a zero byte; what follows it is no part of the name.
  const std::string dosPath = givenPath.substr(0, givenPath.find('\0'));
  if (dosPath.empty()) {
    error = dosFileNotFound;
    return {};
  }
  char letter = currentDrive;
  size_t pos = 0;
  if (char named; DriveLetter(dosPath, named)) {
    letter = named;
    pos = 2;
  }
  const MappedDrive* mapped = FindMapped(letter);
  if (!mapped) {
    error = NoteError(dosInvalidDrive, std::string("drive ") + UpperAscii(letter) +
                                           ": has no host directory");
    return {};
  }

  // Resolved by names, never by the host's "..": a drive's root is the top, whatever links
  // the folders on the way are. `ends` holds where each folder's name ends in `host`, so ".."
  // cuts the path back.
  const std::string& root = mapped->drive.hostDir;
  std::string host = root;
  host.reserve(root.size() + dosPath.size() + 16);
  std::vector<size_t> ends;
  if (pos >= dosPath.size() || !IsSeparator(dosPath[pos])) {
    for (const std::string& folder : mapped->currentFolder) {
      Append(host, folder);
      ends.push_back(host.size());
    }
  }
  std::string name;
  while (pos < dosPath.size()) {
    size_t end = pos;
    while (end < dosPath.size() && !IsSeparator(dosPath[end])) ++end;
    name.assign(dosPath, pos, end - pos);
    pos = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!ends.empty()) ends.pop_back();
      host.resize(ends.empty() ? root.size() : ends.back());
      continue;
    }
    std::string asFound = FindEntry(host, name);
    if (asFound.empty()) {
      // "NEWS." is NEWS with an empty extension.
      std::string bare = name.substr(0, name.find_last_not_of('.') + 1);
      if (bare.empty()) bare = name;
      if (bare != name) asFound = FindEntry(host, bare);
      if (asFound.empty()) asFound = bare;
    }
    Append(host, asFound);
    ends.push_back(host.size());
  }
  return host.empty() ? "." : host;
}

std::string DosHostName(const std::string& dosPath) {
  uint16_t error = dosOk;
  const std::string host = HostPath(dosPath, error);
  return host.empty() ? dosPath : host;
}
