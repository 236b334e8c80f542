// The node status file and the nodes' caller logs through the table's rows: the input is the
// node status file, then "#LOG#" before each caller log (nodes 1 to 4).
#include "fuzz/door_harness.h"

namespace quillon {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> parts = fuzz::SplitAt(input, "#LOG#");
  std::vector<fuzz::DoorFile> files = {
      {"DOOR.CFG",
       fuzz::DoorConfigText("C:\\PCB\\NODES.DAT",
                            {"Available", "Browsing", "In a door", "Entering", "Logging off",
                             "Logging on", "Off-line", "Paging", "Reading mail", "Transferring",
                             "Uploading", "Chatting with sysop"},
                            "6")},
      {"PCB/PCBOARD.SYS", fuzz::LocalPcboard14()},
      {"PCB/NODES.DAT", parts[0]}};
  for (size_t node = 1; node < parts.size() && node <= 4; ++node) {
    files.push_back({"PCB/CALLER." + std::to_string(node), parts[node]});
  }
  fuzz::RunDoor("C:\\DOOR.CFG", files);
  return 0;
}

}  // namespace quillon
