/*
 * Reads one node at a time from a folder of per-node files, where a file that opens marks its node
 * in use, even when empty. OpenMagickaBoard comes first, since each read builds its path from the
 * folder and prefix kept in the board.
 */
#include "app/magicka_nodes.h"

#include "quillon/files.h"
#include "quillon/print.h"

namespace quillon {

namespace {

const std::string filePrefix = "nodeinuse.";
constexpr uint16_t longestLine = 256;  // Magicka's login names are far shorter

}  // namespace

bool IsMagickaNodeFile(const std::string& name) { return IsNumberedName(name, filePrefix, ""); }

void OpenMagickaBoard(MagickaBoard& board, const std::string& nodeFilePath) {
  board = MagickaBoard{};
  board.folder = FolderOf(nodeFilePath);
  // Taken from the given name, not from filePrefix, to keep its letter case: "NODEINUSE.12" leaves
  // "NODEINUSE.", so node 3 is read from "NODEINUSE.3".
  board.prefix = NameOf(nodeFilePath).substr(0, filePrefix.size());
}

NodeRead ReadMagickaNode(MagickaBoard& board, int k, NodeActivity& activity) {
  activity.Reset();
  std::string bytes;
  uint32_t length = 0;
  const std::string path = board.folder + board.prefix + std::to_string(k);
  const uint16_t error = ReadFileStart(path, longestLine, bytes, length);
  if (error != dosOk) {
    AddNodeFileProblem(board.warnings, error, path, k, "Magicka", board.folderTold);
    return NodeRead::done;
  }
  activity.active = true;
  activity.node = std::to_string(k);
  activity.doorUnmarked = true;
  // Magicka's own list takes the first line.
  activity.userName = Trim(RecordText(bytes.substr(0, bytes.find_first_of("\r\n"))));
  activity.statusLetter = activity.userName.empty() ? 'L' : 'B';
  return NodeRead::done;
}

}  // namespace quillon
