#include "platform/dos/path_cache.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "platform/dos/host_errors.h"

namespace quillon {

namespace {

// Handles kept at most: the door opens files in a few folders, and each handle is a
// descriptor the program might want for its own files.
constexpr size_t mostFolders = 64;

// The folder `hostPath` lies in ("." for none) and its last name.
void SplitLast(std::string_view hostPath, std::string_view& folder, std::string_view& name) {
  const size_t slash = hostPath.find_last_of('/');
  folder = ".";
  name = hostPath;
  if (slash != std::string_view::npos) {
    folder = slash == 0 ? hostPath.substr(0, 1) : hostPath.substr(0, slash);
    name = hostPath.substr(slash + 1);
  }
}

}  // namespace

PathCache& ThePathCache() {
  static PathCache cache;
  return cache;
}

std::string PathCache::HostPath(std::string_view dosPath, uint16_t& error) {
  DosPathParts parts;
  if (!SplitDosPath(dosPath, parts, error)) return {};
  const std::string& root = parts.drive->drive.hostDir;
  // The folders of a path from a drive's root are looked up once for every file in them.
  if (!parts.fromRoot || parts.folderEnd == std::string_view::npos || parts.folderEnd == 0) {
    std::string host = StartingHostFolder(parts);
    WalkNames(host, root, parts.names, *this);
    if (host.empty()) host = ".";
    return host;
  }
  const std::string_view folderText = parts.names.substr(0, parts.folderEnd);
  std::string host;
  host.reserve(root.size() + parts.names.size() + 16);  // one allocation for the whole path
  std::string folderHost;  // to be kept, once the last name is looked up too
  bool keep = false;
  if (const DosFolder* known = KnownDosFolder(parts.letter, folderText)) {
    host = known->host;
    lastNameListing = known->names;
  } else {
    host = root;
    keep = WalkNames(host, root, folderText, *this);
    if (keep) folderHost = host;
  }
  WalkNames(host, root, parts.names.substr(parts.folderEnd + 1), *this);
  lastNameListing = nullptr;
  // Kept after the last name, whose lookup may have read a listing and so dropped the rest.
  if (keep) RememberDosFolder(parts.letter, folderText, std::move(folderHost));
  if (host.empty()) host = ".";
  return host;
}

std::shared_ptr<const HostFolder> PathCache::FolderAt(std::string_view hostPath, int& links,
                                                      bool& outside) {
  // The door opens file after file in one folder.
  if (lastFolder && hostPath == lastFolderPath) return lastFolder;
  std::shared_ptr<const HostFolder> folder;
  if (auto known = folders.find(hostPath); known != folders.end()) {
    folder = known->second;
  } else {
    // A folder walked to before is proved inside already; only a new one is walked.
    folder = WalkToFolder(std::string(hostPath), links, outside);
    if (!folder) return nullptr;
    if (folders.size() >= mostFolders) folders.clear();  // held places keep theirs open
    folders.emplace(hostPath, folder);
  }
  lastFolderPath.assign(hostPath);
  lastFolder = folder;
  return folder;
}

void PathCache::Changed(PathChange change, const std::string& hostPath) {
  switch (change) {
    case PathChange::nameMade:
    case PathChange::nameRemoved: {
      std::string_view folder, name;
      SplitLast(hostPath, folder, name);
      auto known = listings.find(folder);
      if (known == listings.end() || name.empty()) return;
      // In place: a kept pointer to the listing stays good.
      if (change == PathChange::nameMade) {
        known->second.Insert(name);
      } else {
        known->second.Remove(name);
      }
      ForgetDosFolders();
      return;
    }
    case PathChange::diskChanged:
      listings.clear();
      ForgetDosFolders();
      [[fallthrough]];
    case PathChange::foldersMoved:
      folders.clear();
      lastFolder.reset();
      return;
  }
}

bool PathCache::ListedBeside(const std::string& hostPath, std::vector<std::string>& names) const {
  std::string_view folder, name;
  SplitLast(hostPath, folder, name);
  auto known = listings.find(folder);
  if (known == listings.end() || name.empty()) return false;
  names.clear();
  known->second.ForEachName([&](std::string_view entry) { names.emplace_back(entry); });
  return true;
}

// The listing read before answers without asking the host again: a file gone since makes its
// open fail, and the opener then says the disk changed and looks again. A name the listing
// lacks may have been made since, so the folder is read anew before the answer is no. (A file
// made since in another case beside one the listing matches is seen once the listings are
// read again.)
std::string_view PathCache::Find(std::string_view folder, std::string_view name) {
  const std::string_view where = folder.empty() ? std::string_view(".") : folder;
  const FolderNames* listed = std::exchange(lastNameListing, nullptr);
  if (!listed) {
    auto known = listings.find(where);
    if (known != listings.end()) listed = &known->second;
  }
  if (listed) {
    const std::string_view found = listed->Find(name);
    if (!found.empty()) return found;
  }
  if (const FolderNames* fresh = ReadFolder(where)) return fresh->Find(name);
  // A folder that can be searched but not listed still has the names written exactly.
  exact.assign(folder);
  if (!exact.empty()) exact += '/';
  exact.append(name);
  struct stat status;
  return lstat(exact.c_str(), &status) == 0 ? name : std::string_view();
}

const FolderNames* PathCache::ReadFolder(std::string_view where) {
  ForgetDosFolders();
  const std::string path(where);
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(path.c_str()), closedir);
  if (!listing) {
    if (!IsOrdinaryHostError(errno)) ReportHostError("read directory", path, errno);
    listings.erase(path);
    return nullptr;
  }
  FolderNames& read = listings[path];
  read = FolderNames{};
  while (const dirent* entry = readdir(listing.get())) read.Add(entry->d_name);
  read.Index();
  return &read;
}

void PathCache::ForgetDosFolders() {
  dosFolders.clear();
  lastDosFolder = nullptr;
}

void PathCache::MakeDosFolderKey(char letter, std::string_view folderText) {
  dosFolderKey.assign(1, letter);
  dosFolderKey += ':';
  dosFolderKey.append(folderText);
  for (char& c : dosFolderKey) c = c == '/' ? '\\' : DosUpperCase(c);
}

const PathCache::DosFolder* PathCache::KnownDosFolder(char letter, std::string_view folderText) {
  // The door opens file after file in one folder, and the same text needs no key.
  if (lastDosFolder && lastDosFolderText[0] == letter &&
      std::string_view(lastDosFolderText).substr(1) == folderText) {
    return lastDosFolder;
  }
  MakeDosFolderKey(letter, folderText);
  auto found = dosFolders.find(dosFolderKey);
  if (found == dosFolders.end()) return nullptr;
  lastDosFolderText.assign(1, letter).append(folderText);
  lastDosFolder = &found->second;
  return lastDosFolder;
}

void PathCache::RememberDosFolder(char letter, std::string_view folderText, std::string host) {
  DosFolder folder{std::move(host), nullptr};
  if (auto known = listings.find(folder.host); known != listings.end()) {
    folder.names = &known->second;
  }
  MakeDosFolderKey(letter, folderText);
  lastDosFolder = &dosFolders.insert_or_assign(dosFolderKey, std::move(folder)).first->second;
  lastDosFolderText.assign(1, letter).append(folderText);
}

}  // namespace quillon
