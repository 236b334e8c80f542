// The command tail and the configuration file: the input's first line is what follows the
// configuration file's name on the command line, the rest is the configuration file.
#include "fuzz/door_harness.h"

namespace quillon {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t lineEnd = input.find('\n');
  const std::string words = input.substr(0, lineEnd);
  const std::string config = lineEnd == std::string::npos ? "" : input.substr(lineEnd + 1);
  fuzz::RunDoor("C:\\DOOR.CFG " + words,
                {{"DOOR.CFG", config},
                 {"PCB/PCBOARD.SYS", fuzz::LocalPcboard14()},
                 {"PCB/NODES.DAT", fuzz::NodeRecord("D", " 1", "ALICE", "Home") +
                                       fuzz::NodeRecord("R", " 2", "JANE DOE", "")},
                 {"PCB/CALLER.1", fuzz::CallerLog("12:00 Opened door (LEGENDS)")}});
  return 0;
}

}  // namespace quillon
