// DOS paths onto host paths: drive letters through the drive table, `\` and `/` as
// separators, and each name that does not exist as written matched ignoring case, since DOS
// names have no case and the BBS's files on Linux may have any.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/dos/dos_kernel.h"
#include "platform/dos/host_errors.h"

namespace {

std::vector<DosDrive> driveTable;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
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

// A directory's entries by their upper-case names; of several, the first in byte order, so
// the same path always finds the same file. Kept between lookups because a BBS directory may
// hold thousands of names and every open of a mixed-case name would read it again.
std::map<std::string, std::unordered_map<std::string, std::string>> directoryNames;

bool ReadDirectoryNames(const std::string& where) {
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(where.c_str()), closedir);
  if (!listing) {
    if (!IsOrdinaryHostError(errno)) ReportHostError("read directory", where, errno);
    directoryNames.erase(where);
    return false;
  }
  auto& names = directoryNames[where];
  names.clear();
  while (const dirent* entry = readdir(listing.get())) {
    const std::string candidate = entry->d_name;
    auto [slot, added] = names.try_emplace(UpperName(candidate), candidate);
    if (!added && candidate < slot->second) slot->second = candidate;
  }
  return true;
}

// The entry of `dir` that `name` names when case is ignored; empty when there is none. A
// remembered answer is used while that entry still exists; otherwise the directory is read
// anew, so files made or removed since are seen.
std::string MatchIgnoringCase(const std::string& dir, const std::string& name) {
  const std::string where = dir.empty() ? "." : dir;
  const std::string upper = UpperName(name);
  auto known = directoryNames.find(where);
  if (known != directoryNames.end()) {
    auto entry = known->second.find(upper);
    if (entry != known->second.end() && EntryExists(Join(dir, entry->second))) return entry->second;
  }
  if (!ReadDirectoryNames(where)) return {};
  auto& names = directoryNames[where];
  auto entry = names.find(upper);
  return entry == names.end() ? std::string() : entry->second;
}

}  // namespace

bool DriveLetter(const std::string& dosPath, char& letter) {
  if (dosPath.size() < 2 || dosPath[1] != ':') return false;
  letter = UpperAscii(dosPath[0]);
  return letter >= 'A' && letter <= 'Z';
}

const DosDrive* FindDrive(char letter) {
  for (const DosDrive& drive : driveTable) {
    if (drive.letter == UpperAscii(letter)) return &drive;
  }
  return nullptr;
}

void SetDriveTable(const std::vector<DosDrive>& drives) {
  driveTable = drives;
  for (DosDrive& drive : driveTable) drive.letter = UpperAscii(drive.letter);
}

std::string HostPath(const std::string& dosPath, uint16_t& error) {
  error = dosOk;
  if (dosPath.empty()) {
    error = dosFileNotFound;
    return {};
  }
  std::string host;
  size_t pos = 0;
  char letter;
  const bool onDrive = DriveLetter(dosPath, letter);
  if (onDrive) {
    const DosDrive* drive = FindDrive(letter);
    if (!drive) {
      error = NoteError(dosInvalidDrive, std::string("drive ") + UpperAscii(letter) +
                                             ": has no host directory");
      return {};
    }
    host = drive->hostDir;
    pos = 2;
  } else if (IsSeparator(dosPath[0])) {
    host = "/";
  }

  // A drive's root is its own "/": ".." does not climb out of it.
  int depth = 0;
  while (pos < dosPath.size()) {
    size_t end = pos;
    while (end < dosPath.size() && !IsSeparator(dosPath[end])) ++end;
    const std::string name = dosPath.substr(pos, end - pos);
    pos = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (onDrive && depth == 0) continue;
      host = Join(host, name);
      --depth;
      continue;
    }
    std::string asFound = name;
    if (!EntryExists(Join(host, name))) {
      // "NEWS." is NEWS with an empty extension.
      std::string bare = name.substr(0, name.find_last_not_of('.') + 1);
      if (bare.empty()) bare = name;
      const std::string match = MatchIgnoringCase(host, bare);
      asFound = !match.empty() ? match : bare;
    }
    host = Join(host, asFound);
    ++depth;
  }
  return host.empty() ? "." : host;
}
