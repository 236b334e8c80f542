// The drive table: each drive letter's host folder and current folder, and the current drive.
// What a DOS path names is the path cache's (path_cache.h) to answer.
#include <string_view>
#include <vector>

#include "platform/dos/dos_kernel.h"
#include "platform/dos/path_cache.h"
#include "platform/dos/path_resolver.h"
#include "platform/dos/real_path.h"

namespace quillon {

namespace {

constexpr char bootDrive = 'C';

std::vector<MappedDrive> driveTable;
char currentDrive = bootDrive;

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
    if (mapped.drive.letter == DosUpperCase(letter)) return &mapped;
  }
  return nullptr;
}

}  // namespace

const MappedDrive* FindMappedDrive(char letter) { return FindMapped(letter); }

bool DriveLetter(std::string_view dosPath, char& letter) {
  if (dosPath.size() < 2 || dosPath[1] != ':') return false;
  letter = DosUpperCase(dosPath[0]);
  return letter >= 'A' && letter <= 'Z';
}

const DosDrive* FindDrive(char letter) {
  const MappedDrive* mapped = FindMapped(letter);
  return mapped ? &mapped->drive : nullptr;
}

void SetDriveTable(const std::vector<DosDrive>& drives) {
  driveTable.clear();
  ThePathCache().Changed(PathChange::diskChanged);
  for (const DosDrive& drive : drives) {
    MappedDrive mapped{{DosUpperCase(drive.letter), drive.hostDir}, {}};
    if (FindMapped(mapped.drive.letter)) continue;  // the first mapping of a letter holds
    mapped.currentFolder = StartingFolder(drive.hostDir);
    driveTable.push_back(mapped);
  }
  currentDrive = bootDrive;
}

std::vector<DosDrive> MappedDrives() {
  std::vector<DosDrive> drives;
  drives.reserve(driveTable.size());
  for (const MappedDrive& mapped : driveTable) drives.push_back(mapped.drive);
  return drives;
}

uint16_t DosSelectDrive(char letter) {
  if (!FindMapped(letter)) return dosInvalidDrive;
  currentDrive = DosUpperCase(letter);
  return dosOk;
}

char DosCurrentDrive() { return currentDrive; }

bool ListedBeside(const std::string& hostPath, std::vector<std::string>& names) {
  return ThePathCache().ListedBeside(hostPath, names);
}

void ForgetDirectoryNames() { ThePathCache().Changed(PathChange::diskChanged); }

std::string HostPath(std::string_view dosPath, uint16_t& error) {
  return ThePathCache().HostPath(dosPath, error);
}

std::string DosHostName(const std::string& dosPath) {
  uint16_t error = dosOk;
  const std::string host = HostPath(dosPath, error);
  return host.empty() ? dosPath : host;
}

}  // namespace quillon
