// Synchronet's and WWIV's node files through the table's rows: the first byte chooses the
// board, the rest holds its files, each after "#FILE#": for Synchronet node.dab, main.ini,
// xtrn.ini, name.dat and user.tab; for WWIV instance.dat and names.lst.
#include "fuzz/door_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool synchronet = data[0] % 2 == 0;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<std::string> parts = fuzz::SplitAt(input, "#FILE#");
  static const char* const synchronetFiles[] = {"sbbs/ctrl/node.dab", "sbbs/ctrl/main.ini",
                                                "sbbs/ctrl/xtrn.ini", "sbbs/data/user/name.dat",
                                                "sbbs/data/user/user.tab"};
  static const char* const wwivFiles[] = {"wwiv/data/instance.dat", "wwiv/data/names.lst"};
  const std::string nodeFile =
      synchronet ? "C:\\SBBS\\CTRL\\NODE.DAB" : "C:\\WWIV\\DATA\\INSTANCE.DAT";
  std::vector<fuzz::DoorFile> files = {
      {"DOOR.CFG", fuzz::DoorConfigText(nodeFile, {"Available", "Browsing", "In a door"}, "6")},
      {"PCB/PCBOARD.SYS", fuzz::LocalPcboard14()}};
  const size_t fileCount = synchronet ? std::size(synchronetFiles) : std::size(wwivFiles);
  for (size_t i = 0; i < parts.size() && i < fileCount; ++i) {
    files.push_back({synchronet ? synchronetFiles[i] : wwivFiles[i], parts[i]});
  }
  fuzz::RunDoor("C:\\DOOR.CFG", files);
  return 0;
}
