// The drop files of text lines, read at start-up and written back at the end: the first byte
// chooses DOOR.SYS, CALLINFO.BBS, DORINFO or DOOR32.SYS (read only), the rest is the file.
#include "fuzz/door_harness.h"

namespace quillon {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const names[] = {"DOOR.SYS", "CALLINFO.BBS", "DORINFO1.DEF", "DOOR32.SYS"};
  const std::string name = names[data[0] % 4];
  const std::string dropFile(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzz::RunDoor("C:\\DOOR.CFG",
                {{"DOOR.CFG", fuzz::DoorConfigText("C:\\PCB\\NODES.DAT", {"Available"}, "2",
                                                   "C:\\PCB\\" + name)},
                 {"PCB/" + name, dropFile},
                 {"PCB/NODES.DAT", fuzz::NodeRecord("D", " 1", "ALICE", "Home") +
                                       fuzz::NodeRecord("A", " 2", "BOB", "")}});
  return 0;
}

}  // namespace quillon
