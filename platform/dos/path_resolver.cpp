// Every path is resolved inside one drive, as DOS resolves it: what a drop file or a
// configuration names can never reach a host file outside the folders the drives map. (Links
// on the way are the drive bounds' business: drive_bounds.cpp opens what this names.)
#include "platform/dos/path_resolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/dos/dos_kernel.h"
#include "platform/dos/host_errors.h"

namespace quillon {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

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

// "NEWS." is NEWS with an empty extension.
std::string_view WithoutTrailingDots(std::string_view name) {
  const std::string_view bare = name.substr(0, name.find_last_not_of('.') + 1);
  return bare.empty() ? name : bare;
}

}  // namespace

std::string_view HostNames::Find(std::string_view folder, std::string_view name) {
  found.assign(folder);
  Append(found, name);
  struct stat status;
  if (lstat(found.c_str(), &status) == 0) return name;
  const std::string where = folder.empty() ? std::string(".") : std::string(folder);
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(where.c_str()), closedir);
  if (!listing) {
    if (!IsOrdinaryHostError(errno)) ReportHostError("read directory", where, errno);
    return {};
  }
  found.clear();
  bool any = false;
  while (const dirent* entry = readdir(listing.get())) {
    const std::string_view candidate = entry->d_name;
    if (SameDosName(candidate, name) && (!any || candidate < found)) {
      found.assign(candidate);
      any = true;
    }
  }
  return any ? std::string_view(found) : std::string_view();
}

bool SplitDosPath(std::string_view givenPath, DosPathParts& parts, uint16_t& error) {
  error = dosOk;
  const std::string_view dosPath = givenPath.substr(0, givenPath.find('\0'));
  if (dosPath.empty()) {
    error = dosFileNotFound;
    return false;
  }
  parts.letter = DosCurrentDrive();
  parts.names = dosPath;
  if (char named; DriveLetter(dosPath, named)) {
    parts.letter = named;
    parts.names = dosPath.substr(2);
  }
  parts.drive = FindMappedDrive(parts.letter);
  if (!parts.drive) {
    error = NoteError(dosInvalidDrive,
                      std::string("drive ") + parts.letter + ": has no host directory");
    return false;
  }
  parts.fromRoot = !parts.names.empty() && IsSeparator(parts.names[0]);
  parts.folderEnd = LastSeparator(parts.names);
  return true;
}

std::string StartingHostFolder(const DosPathParts& parts) {
  std::string host = parts.drive->drive.hostDir;
  if (!parts.fromRoot) {
    for (const std::string& folder : parts.drive->currentFolder) Append(host, folder);
  }
  return host;
}

bool WalkNames(std::string& host, const std::string& root, std::string_view names,
               NameLookup& lookup) {
  bool allFound = true;
  size_t pos = 0;
  while (pos < names.size()) {
    size_t end = pos;
    while (end < names.size() && !IsSeparator(names[end])) ++end;
    const std::string_view name = names.substr(pos, end - pos);
    pos = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // No name put in `host` holds a slash, so ".." cuts back to the slash before the last.
      if (host.size() > root.size()) host.resize(std::max(root.size(), host.rfind('/')));
      continue;
    }
    std::string_view asFound = lookup.Find(host, name);
    if (asFound.empty()) {
      const std::string_view bare = WithoutTrailingDots(name);
      if (bare != name) asFound = lookup.Find(host, bare);
      if (asFound.empty()) {
        asFound = bare;
        allFound = false;
      }
    }
    Append(host, asFound);
  }
  return allFound;
}

std::string ResolveDosPath(std::string_view dosPath, NameLookup& lookup, uint16_t& error) {
  DosPathParts parts;
  if (!SplitDosPath(dosPath, parts, error)) return {};
  std::string host = StartingHostFolder(parts);
  WalkNames(host, parts.drive->drive.hostDir, parts.names, lookup);
  if (host.empty()) host = ".";
  return host;
}

}  // namespace quillon
