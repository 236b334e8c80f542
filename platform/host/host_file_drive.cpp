/*
 * Turns a host file's path into a DOS path by comparing its resolved folder with the resolved
 * roots of the drives. The drives are tried in their order and the first fit wins. Failing that,
 * the folder joins the caller's vector as a new drive, where a later call for the same folder can
 * find it.
 */
#include "platform/host/host_file_drive.h"

#include <cerrno>
#include <cstring>

#include "platform/dos/real_path.h"

namespace quillon {

namespace {

// The highest letter no drive uses: the sysop's own drives usually start at C.
char FreeDriveLetter(const std::vector<DosDrive>& drives) {
  // A, B and C are not handed out; 0 means that the 23 letters from D to Z are taken.
  for (char letter = 'Z'; letter >= 'D'; --letter) {
    bool used = false;
    for (const DosDrive& drive : drives) used = used || drive.letter == letter;
    if (!used) return letter;
  }
  return 0;
}

// The slash stays, so that a file in the root gives "/" and not an empty folder.
std::string FolderOf(const std::string& hostFile) {
  const size_t slash = hostFile.rfind('/');
  return slash == std::string::npos ? "." : hostFile.substr(0, slash + 1);
}

std::string NameOf(const std::string& hostFile) {
  const size_t slash = hostFile.rfind('/');
  return hostFile.substr(slash == std::string::npos ? 0 : slash + 1);
}

// Through the first drive that holds the file's folder; empty when none does.
std::string DosPathInDrives(const std::string& hostFile, const std::vector<DosDrive>& drives) {
  const std::string folder = RealPath(FolderOf(hostFile));
  if (folder.empty()) return {};
  for (const DosDrive& drive : drives) {
    std::string root = RealPath(drive.hostDir);
    if (root.empty()) continue;
    if (root.back() != '/') root += '/';
    const std::string inside = folder + '/';
    if (!inside.starts_with(root)) continue;
    std::string dosPath = std::string(1, drive.letter) + ":\\";
    for (char c : inside.substr(root.size())) dosPath += c == '/' ? '\\' : c;
    // The word ends at a blank in the command tail.
    if (dosPath.find(' ') != std::string::npos) continue;
    return dosPath + NameOf(hostFile);
  }
  return {};
}

}  // namespace

std::string ReachHostFile(const std::string& hostFile, std::vector<DosDrive>& drives,
                          std::string& problem) {
  const std::string folder = RealPath(FolderOf(hostFile));
  if (folder.empty()) {
    problem = FolderOf(hostFile) + ": " + std::strerror(errno);
    return {};
  }
  if (std::string dosPath = DosPathInDrives(hostFile, drives); !dosPath.empty()) return dosPath;
  const char letter = FreeDriveLetter(drives);
  if (letter == 0) {
    problem = "every drive letter is in use";
    return {};
  }
  // The root is the file's own folder, so a blank in the folder's name stays out of the DOS path.
  drives.push_back({letter, folder});
  return std::string(1, letter) + ":\\" + NameOf(hostFile);
}

}  // namespace quillon
