#pragma once
// The path resolver (path_resolver.h) with what it found kept: each host folder's listing,
// the host folder each DOS folder named from a drive's root led to, and the handles of the
// folders the drive bounds walked to. The door opens a file per node, mostly in one folder,
// and asking the host for every name of every path would cost a folder read per open. What
// the DOS layer itself changes on disk it tells the cache through Changed, the one way in;
// what another program changes is found when an open fails and the opener says so.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos/dos_kernel.h"
#include "platform/dos/folder_names.h"
#include "platform/dos/path_resolver.h"

namespace quillon {

enum class PathChange {
  nameMade,      // the DOS layer made the last name of `hostPath` (a path HostPath made)
  nameRemoved,   // it removed that name
  foldersMoved,  // the folders' handles are walked to afresh: one may have gone or moved
  diskChanged,   // a name found was not on disk: everything is looked up afresh
};

class PathCache final : public NameLookup {
 public:
  // As ResolveDosPath answers with the host asked afresh, from what was kept where it can.
  std::string HostPath(std::string_view dosPath, uint16_t& error);
  // The folder at `hostPath`, as WalkToFolder opens it, the handle kept between calls.
  std::shared_ptr<const HostFolder> FolderAt(std::string_view hostPath, int& links, bool& outside);
  void Changed(PathChange change, const std::string& hostPath = {});
  // The names of the kept listing of the folder `hostPath` lies in; false for none kept.
  bool ListedBeside(const std::string& hostPath, std::vector<std::string>& names) const;

  // The names of a folder from its listing, read when there is none or the name is not in it.
  std::string_view Find(std::string_view folder, std::string_view name) override;

 private:
  // A DOS folder's host folder, and its listing when one was read (null when the folder could
  // not be listed), so that the file's name in it costs no lookup of the listing.
  struct DosFolder {
    std::string host;
    const FolderNames* names;
  };

  const FolderNames* ReadFolder(std::string_view where);
  void ForgetDosFolders();
  void MakeDosFolderKey(char letter, std::string_view folderText);
  const DosFolder* KnownDosFolder(char letter, std::string_view folderText);
  void RememberDosFolder(char letter, std::string_view folderText, std::string host);

  // By host path, so that the path being built is its own key. Without them (the host asked
  // for every name) a whole run took 5,471 ms against 52.6 ms at 10,000 nodes, 7.15 against
  // 3.33 ms at 250.
  std::unordered_map<std::string, FolderNames, HostPathHash, std::equal_to<>> listings;
  // The host folder of a DOS folder named from a drive's root ("C:\PCB" in upper case with `\`
  // between names). Only a folder whose every name the listings held is kept, and all are
  // dropped whenever a listing is read again or changes: each then is what the names would be
  // looked up to one by one. Without them: 72.6M instructions against 65.5M a run of 10,000
  // nodes (callgrind), wall time within noise.
  std::unordered_map<std::string, DosFolder, HostPathHash, std::equal_to<>> dosFolders;
  std::string dosFolderKey;  // made anew for each lookup, in the room of the last
  // The DOS folder of the last path, by its drive and its folder as written: 67.0M
  // instructions without it against 65.5M at 10,000 nodes.
  std::string lastDosFolderText;
  const DosFolder* lastDosFolder = nullptr;
  // For the one lookup of a path's last name in a known DOS folder, that folder's listing.
  const FolderNames* lastNameListing = nullptr;
  // The folders' handles by host path: without them a run of 10,000 nodes took 74.0 ms
  // against 55.9 ms (78.9M instructions against 65.5M). The one of the last open: 66.4M
  // instructions without it against 65.5M.
  std::unordered_map<std::string, std::shared_ptr<const HostFolder>, HostPathHash, std::equal_to<>>
      folders;
  std::string lastFolderPath;
  std::shared_ptr<const HostFolder> lastFolder;
  std::string exact;  // a name looked up as written, when its folder cannot be listed
};

// The DOS layer's one cache of paths.
PathCache& ThePathCache();

}  // namespace quillon
