#include "platform/host/config_drive.h"

#include <sys/stat.h>

#include "platform/host/host_file_drive.h"

namespace quillon {

bool NamesHostFile(const std::string& word, bool drivesGiven) {
  if (word.empty() || word.back() == '/') return false;
  if (word.size() >= 2 && word[1] == ':') return false;
  if (word.find('\\') != std::string::npos) return false;
  if (word.find('/') != std::string::npos) return true;
  struct stat info;
  return !drivesGiven && stat(word.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

void HandConfigFile(HostOptions& options) {
  std::string& tail = options.commandTail;
  const size_t start = tail.find_first_not_of(' ');
  if (start == std::string::npos) return;
  const size_t blank = tail.find(' ', start);
  const size_t length = (blank == std::string::npos ? tail.size() : blank) - start;
  const std::string word = tail.substr(start, length);
  if (!NamesHostFile(word, !options.drives.empty())) return;
  // A folder that does not exist as written leaves the word to DOS, which matches names
  // ignoring case (`CHAINS/QUILLON/QUILLON.CFG` on a drive), and to its words on a missing file.
  std::string problem;
  const std::string dosPath = ReachHostFile(word, options.drives, problem);
  if (dosPath.empty()) return;
  tail.replace(start, length, dosPath);
}

}  // namespace quillon
