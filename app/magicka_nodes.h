#pragma once
// Magicka's node files: nodeinuse.<n> in the BBS's folder exists while node n is in use and
// holds the user's login name once the user has logged in; Magicka removes it when the node
// ends, and takes no lock on it.
#include <string>
#include <vector>

#include "app/node_activity.h"

namespace quillon {

struct MagickaBoard {
  std::string folder;       // the BBS's folder, with its separator
  std::string prefix;       // "nodeinuse.", as line 6 spells it
  NodeWarnings warnings;    // for the sysop, once the table is done
  bool folderTold = false;  // the folder is missing, and a warning says so
};

// True for a name such as "nodeinuse.1" or "NODEINUSE.12".
bool IsMagickaNodeFile(const std::string& name);
// `nodeFilePath` names any node's nodeinuse.<n>; node k's is nodeinuse.<k> beside it.
void OpenMagickaBoard(MagickaBoard& board, const std::string& nodeFilePath);
// In use while the file is there: a name in it shows with letter B's text, an empty file
// (the caller is logging on) with letter L's. A file that cannot be read is a free node, with
// a warning.
NodeRead ReadMagickaNode(MagickaBoard& board, int k, NodeActivity& activity);

}  // namespace quillon
