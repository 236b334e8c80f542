// Colour codes and macros in printed texts: the input's lines are the board's name and the
// status texts of A, B, D, E, ... X, each shown by a node in that state.
#include "fuzz/door_harness.h"

namespace quillon {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= input.size() && lines.size() < 13) {
    size_t end = input.find_first_of("\r\n", at);
    if (end == std::string::npos) end = input.size();
    lines.push_back(input.substr(at, end - at));
    at = end + 1;
  }
  lines.resize(13);
  std::string config = "C:\\PCB\\PCBOARD.SYS\r\n" + lines[0] +
                       "\r\nAda\r\nLovelace\r\n; door\r\n"
                       "C:\\PCB\\NODES.DAT\r\n";
  for (size_t i = 1; i < 13; ++i) config += lines[i] + "\r\n";
  config += "12\r\n";
  std::string nodes;
  const std::string letters = "ABDEGLOPRTUX";
  for (size_t i = 0; i < letters.size(); ++i) {
    nodes += fuzz::NodeRecord(std::string(1, letters[i]), std::to_string(i + 1), "USER", "Info");
  }
  fuzz::RunDoor("C:\\DOOR.CFG", {{"DOOR.CFG", config},
                                 {"PCB/PCBOARD.SYS", fuzz::LocalPcboard14()},
                                 {"PCB/NODES.DAT", nodes}});
  return 0;
}

}  // namespace quillon
