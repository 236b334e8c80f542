// PCBOARD.SYS as the BBS left it, read at start-up and written back at the end. The first byte
// chooses the layout's option word; the rest is the file.
#include "fuzz/door_harness.h"

namespace quillon {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const layouts[] = {"", "PCB121", "PCB122", "LOCKED:38400"};
  const std::string words = layouts[data[0] % 4];
  const std::string dropFile(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzz::RunDoor("C:\\DOOR.CFG " + words,
                {{"DOOR.CFG", fuzz::DoorConfigText("C:\\PCB\\NODES.DAT", {"Available"}, "2")},
                 {"PCB/PCBOARD.SYS", dropFile},
                 {"PCB/NODES.DAT", fuzz::NodeRecord("D", " 1", "ALICE", "Home") +
                                       fuzz::NodeRecord("A", " 2", "BOB", "")}});
  return 0;
}

}  // namespace quillon
