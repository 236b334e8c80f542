// DOS paths onto host paths: drive letters through the drive table, `\` and `/` as
// separators, and each name that does not exist as written matched ignoring case, since DOS
// names have no case and the BBS's files on Linux may have any.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/dos/dos_kernel.h"
#include "platform/dos/host_errors.h"

namespace {

std::vector<DosDrive> driveTable;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

bool EntryExists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

// The entry of `dir` that `name` names when case is ignored; of several, the first in byte
// order, so the same path always finds the same file. Empty when there is none.
std::string MatchIgnoringCase(const std::string& dir, const std::string& name) {
  const std::string where = dir.empty() ? "." : dir;
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(where.c_str()), closedir);
  if (!listing) {
    if (!IsOrdinaryHostError(errno)) ReportHostError("read directory", where, errno);
    return {};
  }
  std::string best;
  while (const dirent* entry = readdir(listing.get())) {
    const std::string candidate = entry->d_name;
    if (SameIgnoringCase(candidate, name) && (best.empty() || candidate < best)) {
      best = candidate;
    }
  }
  return best;
}

}  // namespace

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
  const bool onDrive = dosPath.size() >= 2 && dosPath[1] == ':' &&
                       UpperAscii(dosPath[0]) >= 'A' && UpperAscii(dosPath[0]) <= 'Z';
  if (onDrive) {
    const DosDrive* drive = FindDrive(dosPath[0]);
    if (!drive) {
      error = dosInvalidDrive;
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
      const std::string match = MatchIgnoringCase(host, name);
      if (!match.empty()) asFound = match;
    }
    host = Join(host, asFound);
    ++depth;
  }
  return host.empty() ? "." : host;
}
