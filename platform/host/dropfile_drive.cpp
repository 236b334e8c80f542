/*
 * Turns the drop file's host path into a DOS path and puts it into the command tail. HandDropFile
 * checks the path, asks DosPathInDrives for a drive that already reaches the folder, and adds a
 * drive when there is none. It changes the drive list and the tail in place, so it has to run
 * before InstallDos is given them.
 */
#include "platform/host/dropfile_drive.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/pc/program_name.h"

namespace {

constexpr std::string_view dropFileWord = "DROPFILE=";

// Resolves links and relative parts, so that two spellings of one folder compare equal. Empty when
// realpath fails.
std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

bool Fail(const std::string& message) {
  std::fprintf(stderr, "%s--dropfile %s\n", MessagePrefix().c_str(), message.c_str());
  return false;
}

// The highest letter no drive uses: the sysop's own drives usually start at C.
char FreeDriveLetter(const std::vector<DosDrive>& drives) {
  for (char letter = 'Z'; letter >= 'D'; --letter) {
    bool used = false;
    for (const DosDrive& drive : drives) used = used || drive.letter == letter;
    if (!used) return letter;
  }
  return 0;
}

}  // namespace

std::string DosPathInDrives(const std::string& hostFile, const std::vector<DosDrive>& drives) {
  const size_t slash = hostFile.rfind('/');
  const std::string folder = RealPath(slash == std::string::npos ? "." : hostFile.substr(0, slash + 1));
  const std::string name = hostFile.substr(slash == std::string::npos ? 0 : slash + 1);
  if (folder.empty()) return {};
  for (const DosDrive& drive : drives) {
    std::string root = RealPath(drive.hostDir);
    if (root.empty()) continue;
    if (root.back() != '/') root += '/';
    // Both sides end in a slash, so a root of /bbs/node1 holds /bbs/node1 itself but not
    // /bbs/node10.
    const std::string inside = folder + '/';
    if (!inside.starts_with(root)) continue;
    std::string dosPath = std::string(1, drive.letter) + ":\\";
    for (char c : inside.substr(root.size())) dosPath += c == '/' ? '\\' : c;
    // The word ends at a blank in the command tail.
    if (dosPath.find(' ') != std::string::npos) continue;
    return dosPath + name;
  }
  return {};
}

bool HandDropFile(HostOptions& options) {
  const std::string& path = options.dropFile;
  if (path.empty()) return true;
  const size_t slash = path.rfind('/');
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  if (name.empty()) return Fail(path + ": names a folder, not a file");
  if (name.find(' ') != std::string::npos) return Fail(path + ": a file name with a blank");
  if (RealPath(folder).empty()) return Fail(path + ": " + folder + ": " + std::strerror(errno));

  std::string dosPath = DosPathInDrives(path, options.drives);
  if (dosPath.empty()) {
    const char letter = FreeDriveLetter(options.drives);
    if (letter == 0) return Fail(path + ": every drive letter is in use");
    options.drives.push_back({letter, RealPath(folder)});
    dosPath = std::string(1, letter) + ":\\" + name;
  }
  // Right after the configuration file's name, so that it is found before any word of the
  // sysop's; without a name there is nothing to hand it to.
  std::string& tail = options.commandTail;
  const size_t start = tail.find_first_not_of(' ');
  if (start == std::string::npos) return true;
  // The tail "DOOR.CFG /L" becomes "DOOR.CFG DROPFILE=C:\node1\DOOR.SYS /L"; a tail of one word
  // has no blank after it, so the new word is appended.
  const size_t blank = tail.find(' ', start);
  const std::string word = std::string(dropFileWord) + dosPath;
  if (blank == std::string::npos) tail += " " + word;
  else tail.insert(blank, " " + word);
  return true;
}
