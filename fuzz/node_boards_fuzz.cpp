// The BBSes' own node files through the table's rows: the first byte chooses the board, the
// rest holds its files, each after "#FILE#": for Synchronet node.dab, main.ini, xtrn.ini,
// name.dat and user.tab; for WWIV instance.dat and names.lst; for Mystic chat1.dat to
// chat6.dat; for Magicka nodeinuse.1 to nodeinuse.6.
#include "fuzz/door_harness.h"

namespace quillon {

namespace {

struct Board {
  const char* nodeFile;  // line 6
  std::vector<std::string> files;
};

const Board boards[] = {
    {"C:\\SBBS\\CTRL\\NODE.DAB",
     {"sbbs/ctrl/node.dab", "sbbs/ctrl/main.ini", "sbbs/ctrl/xtrn.ini", "sbbs/data/user/name.dat",
      "sbbs/data/user/user.tab"}},
    {"C:\\WWIV\\DATA\\INSTANCE.DAT", {"wwiv/data/instance.dat", "wwiv/data/names.lst"}},
    {"C:\\MYSTIC\\DATA\\CHAT1.DAT",
     {"mystic/data/chat1.dat", "mystic/data/chat2.dat", "mystic/data/chat3.dat",
      "mystic/data/chat4.dat", "mystic/data/chat5.dat", "mystic/data/chat6.dat"}},
    {"C:\\MAGICKA\\NODEINUSE.1",
     {"magicka/nodeinuse.1", "magicka/nodeinuse.2", "magicka/nodeinuse.3", "magicka/nodeinuse.4",
      "magicka/nodeinuse.5", "magicka/nodeinuse.6"}},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Board& board = boards[data[0] % std::size(boards)];
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<std::string> parts = fuzz::SplitAt(input, "#FILE#");
  std::vector<fuzz::DoorFile> files = {
      {"DOOR.CFG",
       fuzz::DoorConfigText(board.nodeFile, {"Available", "Browsing", "In a door"}, "6")},
      {"PCB/PCBOARD.SYS", fuzz::LocalPcboard14()}};
  for (size_t i = 0; i < parts.size() && i < board.files.size(); ++i) {
    files.push_back({board.files[i], parts[i]});
  }
  fuzz::RunDoor("C:\\DOOR.CFG", files);
  return 0;
}

}  // namespace quillon
