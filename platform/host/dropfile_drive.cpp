#include "platform/host/dropfile_drive.h"

#include <sys/stat.h>

#include <cstdio>
#include <string_view>

#include "platform/host/host_file_drive.h"
#include "platform/pc/program_name.h"

namespace quillon {

namespace {

constexpr std::string_view dropFileWord = "DROPFILE=";

bool Fail(const std::string& message) {
  std::fprintf(stderr, "%s--dropfile %s\n", MessagePrefix().c_str(), message.c_str());
  return false;
}

bool IsFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Through the nearest folder above `path` that exists; the folders below it, not made yet,
// follow in the DOS path.
std::string ReachNotYetMade(const std::string& path, std::vector<DosDrive>& drives,
                            std::string& problem) {
  size_t end = path.rfind('/');
  while (end != std::string::npos && end > 0 && !IsFolder(path.substr(0, end))) {
    end = path.rfind('/', end - 1);
  }
  // Without a folder that exists on the way, the path starts in the current one.
  const size_t next = path.find('/', end == std::string::npos ? 0 : end + 1);
  std::string dosPath = ReachHostFile(path.substr(0, next), drives, problem);
  if (dosPath.empty() || next == std::string::npos) return dosPath;
  for (char c : path.substr(next)) dosPath += c == '/' ? '\\' : c;
  return dosPath;
}

}  // namespace

bool HandDropFile(HostOptions& options) {
  const std::string& path = options.dropFile;
  if (path.empty()) return true;
  const size_t slash = path.rfind('/');
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  if (name.empty()) return Fail(path + ": names a folder, not a file");
  if (name.find(' ') != std::string::npos) return Fail(path + ": a file name with a blank");
  std::string problem;
  std::string dosPath = ReachHostFile(path, options.drives, problem);
  // A board before its first caller may not have made the drop file's folder yet either: the
  // check reaches it through the nearest folder that exists, and says the file is not there.
  if (dosPath.empty() && options.check) dosPath = ReachNotYetMade(path, options.drives, problem);
  if (dosPath.empty()) return Fail(path + ": " + problem);
  // Right after the configuration file's name, so that it is found before any word of the
  // sysop's; without a name there is nothing to hand it to.
  std::string& tail = options.commandTail;
  const size_t start = tail.find_first_not_of(' ');
  if (start == std::string::npos) return true;
  const size_t blank = tail.find(' ', start);
  const std::string word = std::string(dropFileWord) + dosPath;
  if (blank == std::string::npos) tail += " " + word;
  else tail.insert(blank, " " + word);
  return true;
}

}  // namespace quillon
