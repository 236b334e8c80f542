#pragma once
// DOS paths onto host paths, asking the host for every name and remembering nothing: drive
// letters through the drive table, `\` and `/` as separators, and each name that does not
// exist as written matched ignoring case. The names are looked up through a NameLookup, so
// that the path cache (path_cache.h) answers from its listings where this asks the host.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

namespace quillon {

// ASCII letters in upper case, as DOS compares names; other bytes as they are. Inline: every
// name of a listing that a lookup meets is compared byte by byte.
inline char DosUpperCase(char c) { return unsigned(c - 'a') < 26 ? char(c - 'a' + 'A') : c; }

inline bool SameDosName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && DosUpperCase(a[i]) != DosUpperCase(b[i])) return false;
  }
  return true;
}

// Where the names of a host folder come from.
class NameLookup {
 public:
  // The entry of host folder `folder` ("" for the working folder) that `name` names: `name` as
  // written when it exists so, else of the entries it matches ignoring case the first in byte
  // order, so that the same path always finds the same file; empty for none. The answer stays
  // good until the next call.
  virtual std::string_view Find(std::string_view folder, std::string_view name) = 0;

 protected:
  ~NameLookup() = default;
};

// Asks the host at every call.
class HostNames final : public NameLookup {
 public:
  std::string_view Find(std::string_view folder, std::string_view name) override;

 private:
  std::string found;
};

// A drive of the drive table and its current folder, as host names below its root.
struct MappedDrive {
  DosDrive drive;
  std::vector<std::string> currentFolder;
};
// Null when the letter has no mapping.
const MappedDrive* FindMappedDrive(char letter);

// A DOS path taken apart: its drive, and its names after the drive letter.
struct DosPathParts {
  const MappedDrive* drive = nullptr;
  char letter = 0;
  std::string_view names;  // "\PCB\NODES.DAT" or "NODES.DAT"
  bool fromRoot = false;   // names start with a separator
  // In `names`: where its last separator is (npos for none), so the folders end there.
  size_t folderEnd = std::string_view::npos;
};
// False, with the DOS error (dosInvalidDrive noted with its cause), when the path is empty or
// its drive has no mapping. The path ends at its first zero byte, as DOS passes it.
bool SplitDosPath(std::string_view dosPath, DosPathParts& parts, uint16_t& error);
// The host folder the names of `parts` start from: the drive's root, or its current folder.
std::string StartingHostFolder(const DosPathParts& parts);
// The DOS names of `names` applied in turn to `host`, a host path at or below `root`. Resolved
// by names, never by the host's "..": the drive's root is the top, whatever links the folders
// on the way are. False when some name was not found (the path then holds it as written).
bool WalkNames(std::string& host, const std::string& root, std::string_view names,
               NameLookup& lookup);
// The whole of it: the host path the DOS path names, "" with `error` set when it names none.
std::string ResolveDosPath(std::string_view dosPath, NameLookup& lookup, uint16_t& error);

}  // namespace quillon
