// DOS paths onto host paths: whatever the path, what it names lies inside a mapped drive, and
// the path cache names what the resolver names with the host asked afresh.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/path_resolver.h"
#include "platform/pc/cpu.h"

namespace quillon {

namespace {

std::string root;

// A bare prefix match is not enough: with top "/r/c", host "/r/cd/x" shares the prefix but has 'd'
// where a '/' must follow, so it fails; "/r/c" itself passes. Only the text is compared, links are
// not followed.
bool Inside(const std::string& host, const std::string& top) {
  if (host.compare(0, top.size(), top) != 0) return false;
  if (host.size() > top.size() && host[top.size()] != '/') return false;
  // No component climbs: "/../" or a trailing "/..".
  const std::string below = host.substr(top.size()) + "/";
  return below.find("/../") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "quillon-pathfuzz-XXXXXX").string();
  // mkdtemp fills in the X's within `pattern` itself, so the name is final only after this call.
  if (!mkdtemp(pattern.data())) std::abort();
  root = pattern;
  // The handler can still read `root`: it was constructed before this registration, so it is
  // destroyed after the handler runs.
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  });
  fs::create_directories(root + "/c/Pcb/Doors");
  fs::create_directories(root + "/d/Files");
  std::ofstream(root + "/c/Pcb/PCBoard.Sys") << "x";
  std::ofstream(root + "/c/Pcb/News") << "x";
  // Both ends of the link lie in mapped drives, so a path through it passes whether or not the
  // link is resolved.
  fs::create_directory_symlink(root + "/d/Files", root + "/c/Linked");
  // Started from inside drive C: its current folder is PCB\DOORS.
  const fs::path before = fs::current_path();
  fs::current_path(root + "/c/Pcb/Doors");
  ClearVectors();
  InstallDos("", {{'C', root + "/c"}, {'D', root + "/d"}});
  fs::current_path(before);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  DosSelectDrive(data[0] & 1 ? 'D' : 'C');
  const std::string path(reinterpret_cast<const char*>(data + 1), size - 1);
  uint16_t error = 0;
  const std::string host = HostPath(path, error);
  if (error == dosOk && !Inside(host, root + "/c") && !Inside(host, root + "/d")) std::abort();
  if (error != dosOk && !host.empty()) std::abort();
  HostNames fresh;
  uint16_t freshError = 0;
  if (ResolveDosPath(path, fresh, freshError) != host || freshError != error) std::abort();
  return 0;
}

}  // namespace quillon
