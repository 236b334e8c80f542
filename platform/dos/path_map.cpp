// DOS paths onto host paths: drive letters through the drive table, `\` and `/` as
// separators, and each name that does not exist as written matched ignoring case, since DOS
// names have no case and the BBS's files on Linux may have any. Every path is resolved inside
// one drive, as DOS resolves it: what a drop file or a configuration names can never reach a
// host file outside the folders the drives map.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos/dos_kernel.h"
#include "platform/dos/host_errors.h"
#include "platform/dos/real_path.h"

namespace quillon {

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

char UpperAscii(char c) { return unsigned(c - 'a') < 26 ? char(c - 'a' + 'A') : c; }

// Join in place: the path grows where it stands instead of being built anew per name.
void Append(std::string& path, std::string_view name) {
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
}

// Where the last `\` or `/` of `path` is; npos when it has none.
size_t LastSeparator(std::string_view path) {
  const auto last = [path](char separator) {
    const void* found = memrchr(path.data(), separator, path.size());
    return found ? size_t(static_cast<const char*>(found) - path.data()) : std::string_view::npos;
  };
  const size_t back = last('\\');
  const size_t slash = last('/');
  if (back == std::string_view::npos) return slash;
  if (slash == std::string_view::npos) return back;
  return std::max(back, slash);
}

bool EntryExists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

// A hash of the name with the case bit of every byte cleared, so that names differing only in
// case meet (and a few others with them, which the comparison then tells apart); eight bytes
// at a time, as every lookup and every name listed takes one.
uint32_t UpperHash(std::string_view name) {
  constexpr uint64_t caseBits = ~0x2020202020202020ull;
  constexpr uint64_t mix = 0x9E3779B97F4A7C15ull;
  uint64_t hash = name.size();
  size_t at = 0;
  for (; at + sizeof(uint64_t) <= name.size(); at += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, name.data() + at, sizeof word);
    hash = (hash ^ (word & caseBits)) * mix;
    hash ^= hash >> 29;
  }
  uint64_t tail = 0;
  if (at < name.size()) std::memcpy(&tail, name.data() + at, name.size() - at);
  hash = (hash ^ (tail & caseBits)) * mix;
  return uint32_t(hash ^ (hash >> 32));
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

// What a folder held when it was last read: every name in one block of text, and a table of
// them by the hash of the name in upper case. Kept between lookups: a BBS folder may hold
// thousands of names, and the door opens a file in it per node; a lookup allocates nothing.
class FolderNames {
 public:
  void Add(std::string_view name) {
    entries.push_back(Entry{uint32_t(text.size()), uint32_t(name.size())});
    text.append(name);
  }

  // After the last Add: a table at most half full, so that a miss ends soon.
  void Index() {
    size_t size = 16;
    while (size < 2 * entries.size()) size *= 2;
    slots.assign(size, Slot{});
    for (uint32_t k = 0; k < entries.size(); ++k) Place(k);
  }

  // `name` as written when the folder holds it, else of the names it matches ignoring case
  // the first in byte order, so the same path always finds the same file; empty for none.
  std::string_view Find(std::string_view name) const {
    if (slots.empty()) return {};
    const uint32_t hash = UpperHash(name);
    std::string_view best;
    for (size_t at = hash & (slots.size() - 1); slots[at].entry != 0;
         at = (at + 1) & (slots.size() - 1)) {
      if (slots[at].hash != hash || entries[slots[at].entry - 1].gone) continue;
      const std::string_view candidate = Name(slots[at].entry - 1);
      if (candidate == name) return candidate;
      if (!SameIgnoringCase(candidate, name)) continue;
      if (best.empty() || candidate < best) best = candidate;
    }
    return best;
  }

  template <typename Visit>
  void ForEachName(const Visit& visit) const {
    for (const Entry& entry : entries)
      if (!entry.gone) visit(Name(entry));
  }

  // The DOS layer made or removed a name here itself.
  void Insert(std::string_view name) {
    if (Find(name) == name) return;
    Add(name);
    if (2 * entries.size() > slots.size()) {
      Index();
    } else {
      Place(uint32_t(entries.size() - 1));
    }
  }
  void Remove(std::string_view name) {
    for (Entry& entry : entries) {
      if (!entry.gone && Name(entry) == name) entry.gone = true;
    }
  }

 private:
  struct Entry {
    uint32_t start;
    uint32_t size;
    bool gone = false;  // removed since the folder was read
  };
  struct Slot {
    uint32_t hash = 0;
    uint32_t entry = 0;  // 1 + the name's number; 0 for a free slot
  };

  std::string_view Name(const Entry& entry) const {
    return std::string_view(text).substr(entry.start, entry.size);
  }
  std::string_view Name(uint32_t k) const { return Name(entries[k]); }

  void Place(uint32_t k) {
    const uint32_t hash = UpperHash(Name(k));
    size_t at = hash & (slots.size() - 1);
    while (slots[at].entry != 0) at = (at + 1) & (slots.size() - 1);
    slots[at] = Slot{hash, k + 1};
  }

  std::string text;  // the names, one after another
  std::vector<Entry> entries;
  std::vector<Slot> slots;
};

// By host path, so that the path being built is its own key.
std::unordered_map<std::string, FolderNames, HostPathHash, std::equal_to<>> folderNames;

// The host folder each DOS folder named from a drive's root led to ("C:\PCB" in upper case
// with `\` between names), and its listing when one was read, so that a file's path costs one
// lookup for all its folders. Only a folder whose every name the listings held is kept, and
// all are dropped whenever a listing is read again or dropped: each then is what the names
// would be looked up to one by one.
struct DosFolder {
  std::string host;
  const FolderNames* names;  // null when the folder could not be listed
};

std::unordered_map<std::string, DosFolder, HostPathHash, std::equal_to<>> dosFolders;
std::string dosFolderKey;  // made anew for each lookup, in the room of the last
// The folder of the last path, by its drive and its folder as written: the door opens file
// after file in one folder, and the same text needs no key.
std::string lastDosFolderText;
const DosFolder* lastDosFolder = nullptr;

void ForgetDosFolders() {
  dosFolders.clear();
  lastDosFolder = nullptr;
}

const FolderNames* ReadFolder(std::string_view where) {
  ForgetDosFolders();
  const std::string path(where);
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(path.c_str()), closedir);
  if (!listing) {
    if (!IsOrdinaryHostError(errno)) ReportHostError("read directory", path, errno);
    folderNames.erase(path);
    return nullptr;
  }
  FolderNames& read = folderNames[path];
  read = FolderNames{};
  while (const dirent* entry = readdir(listing.get())) read.Add(entry->d_name);
  read.Index();
  return &read;
}

// The entry of `dir` that `name` names; empty when there is none. The listing read before
// answers without asking the host again: a file gone since makes its open fail, and the
// opener then forgets the listings (ForgetDirectoryNames) and looks again. A name the listing
// lacks may have been made since, so the folder is read anew before the answer is no. (A
// file made since in another case beside one the listing matches is seen once the listings
// are read again.) What it answers stays good until the next lookup.
std::string_view FindEntry(std::string_view dir, std::string_view name,
                           const FolderNames* listed = nullptr) {
  const std::string_view where = dir.empty() ? std::string_view(".") : dir;
  if (!listed) {
    auto known = folderNames.find(where);
    if (known != folderNames.end()) listed = &known->second;
  }
  if (listed) {
    const std::string_view found = listed->Find(name);
    if (!found.empty()) return found;
  }
  if (const FolderNames* fresh = ReadFolder(where)) return fresh->Find(name);
  // A folder that can be searched but not listed still has the names written exactly.
  std::string exact(dir);
  Append(exact, name);
  return EntryExists(exact) ? name : std::string_view();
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

bool DriveLetter(std::string_view dosPath, char& letter) {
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
  ForgetDirectoryNames();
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

namespace {

// The listing of the folder `hostPath` lies in, when one is kept, and its last name.
FolderNames* ListingOf(const std::string& hostPath, std::string_view& name) {
  const std::string_view path = hostPath;
  const size_t slash = path.find_last_of('/');
  std::string_view folder = ".";
  name = path;
  if (slash != std::string_view::npos) {
    folder = slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
  auto known = folderNames.find(folder);
  return known == folderNames.end() || name.empty() ? nullptr : &known->second;
}

}  // namespace

void NoteNameMade(const std::string& hostPath) {
  std::string_view name;
  if (FolderNames* listing = ListingOf(hostPath, name)) {
    listing->Insert(name);  // in place: a kept pointer to it stays good
    ForgetDosFolders();
  }
}

void NoteNameRemoved(const std::string& hostPath) {
  std::string_view name;
  if (FolderNames* listing = ListingOf(hostPath, name)) {
    listing->Remove(name);
    ForgetDosFolders();
  }
}

bool ListedBeside(const std::string& hostPath, std::vector<std::string>& names) {
  std::string_view name;
  const FolderNames* listing = ListingOf(hostPath, name);
  if (!listing) return false;
  names.clear();
  listing->ForEachName([&](std::string_view entry) { names.emplace_back(entry); });
  return true;
}

void ForgetDirectoryNames() {
  folderNames.clear();
  ForgetDosFolders();
  ForgetFolderHandles();
}

std::string HostPath(std::string_view givenPath, uint16_t& error) {
  error = dosOk;
  // DOS paths end at a zero byte; what follows it is no part of the name.
  const std::string_view dosPath = givenPath.substr(0, givenPath.find('\0'));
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
    error = NoteError(dosInvalidDrive,
                      std::string("drive ") + UpperAscii(letter) + ": has no host directory");
    return {};
  }

  // Resolved by names, never by the host's "..": a drive's root is the top, whatever links
  // the folders on the way are. No name put in `host` holds a slash, so ".." cuts the path
  // back to the slash before the last one.
  const std::string& root = mapped->drive.hostDir;
  std::string host;
  host.reserve(root.size() + dosPath.size() + 16);
  const bool fromRoot = pos < dosPath.size() && IsSeparator(dosPath[pos]);
  const size_t folderStart = pos;
  // The folders of a path from a drive's root are looked up once for every file in them.
  const size_t folderEnd = LastSeparator(dosPath);
  bool keep = fromRoot && folderEnd != std::string_view::npos && folderEnd > pos;
  const FolderNames* listed = nullptr;  // the listing of the folder the last name is in
  const std::string_view folderText =
      keep ? dosPath.substr(folderStart, folderEnd - folderStart) : std::string_view();
  if (keep) {
    const DosFolder* known = nullptr;
    if (lastDosFolder && lastDosFolderText[0] == letter &&
        std::string_view(lastDosFolderText).substr(1) == folderText) {
      known = lastDosFolder;
    } else {
      dosFolderKey.assign(1, letter);
      dosFolderKey += ':';
      dosFolderKey.append(folderText);
      for (char& c : dosFolderKey) c = c == '/' ? '\\' : UpperAscii(c);
      if (auto found = dosFolders.find(dosFolderKey); found != dosFolders.end()) {
        known = &found->second;
        lastDosFolderText.assign(1, letter).append(folderText);
        lastDosFolder = known;
      }
    }
    if (known) {
      host = known->host;
      listed = known->names;
      pos = folderEnd + 1;
      keep = false;
    }
  }
  if (host.empty()) {
    host = root;
    if (!fromRoot) {
      for (const std::string& folder : mapped->currentFolder) Append(host, folder);
    }
  }
  size_t folderSize = 0;  // of `host`, once the folders are in it
  while (pos < dosPath.size()) {
    const bool lastName = folderEnd == std::string_view::npos || pos > folderEnd;
    if (keep && folderSize == 0 && lastName) folderSize = host.size();
    size_t end = lastName ? dosPath.size() : pos;
    while (end < dosPath.size() && !IsSeparator(dosPath[end])) ++end;
    const std::string_view name = dosPath.substr(pos, end - pos);
    pos = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (host.size() > root.size()) host.resize(std::max(root.size(), host.rfind('/')));
      continue;
    }
    std::string_view asFound = FindEntry(host, name, listed);
    listed = nullptr;
    if (asFound.empty()) {
      // "NEWS." is NEWS with an empty extension.
      std::string_view bare = name.substr(0, name.find_last_not_of('.') + 1);
      if (bare.empty()) bare = name;
      if (bare != name) asFound = FindEntry(host, bare);
      if (asFound.empty()) {
        asFound = bare;
        if (folderSize == 0) keep = false;  // a folder not there (yet): looked up again
      }
    }
    Append(host, asFound);
  }
  if (keep && folderSize > 0) {
    // Kept once the last name was looked up, which may have read the folder's listing.
    DosFolder folder{host.substr(0, folderSize), nullptr};
    if (auto known = folderNames.find(folder.host); known != folderNames.end()) {
      folder.names = &known->second;
    }
    lastDosFolder = &dosFolders.insert_or_assign(dosFolderKey, std::move(folder)).first->second;
    lastDosFolderText.assign(1, letter).append(folderText);
  }
  if (host.empty()) host = ".";
  return host;
}

std::string DosHostName(const std::string& dosPath) {
  uint16_t error = dosOk;
  const std::string host = HostPath(dosPath, error);
  return host.empty() ? dosPath : host;
}

}  // namespace quillon
