#include "platform/host/dropfile_drive.h"

#include <cstdio>
#include <string_view>

#include "platform/host/host_file_drive.h"
#include "platform/pc/program_name.h"

namespace {

constexpr std::string_view dropFileWord = "DROPFILE=";

bool Fail(const std::string& message) {
  std::fprintf(stderr, "%s--dropfile %s\n", MessagePrefix().c_str(), message.c_str());
  return false;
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
  const std::string dosPath = ReachHostFile(path, options.drives, problem);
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
