#pragma once
// Synchronet's node file (ctrl/node.dab) and what the table needs beside it: the external
// programs' names (ctrl/xtrn.ini) and the users' aliases and locations (data/user/name.dat and
// user.tab, the data folder named in ctrl/main.ini).
#include <cstdint>
#include <string>
#include <vector>

#include "app/node_activity.h"
#include "quillon/text_file.h"

namespace quillon {

// One node.dab record: node n's starts at byte (n - 1) x 15; numbers little-endian.
struct SynchronetNodeRecord {
  uint8_t status;
  uint8_t errors;
  uint8_t action;     // what a node in use is doing
  uint8_t useron[2];  // the user's number
  uint8_t connection[2];
  uint8_t misc[2];
  uint8_t aux[2];  // the program's number, or the node chatted with
  uint8_t extaux[4];
};
static_assert(sizeof(SynchronetNodeRecord) == 15);

struct SynchronetBoard {
  RecordFile nodes;
  RecordFile names;  // 27 bytes per user: the alias, padded with ETX, then CR LF
  RecordFile users;  // 1000 bytes per user: a line of tab-separated fields
  std::vector<std::string> programNames;  // of xtrn.ini's [prog:...] sections, in order
};

// Opens node.dab at `nodeFilePath` and the files beside it; any of them may be missing.
void OpenSynchronetBoard(SynchronetBoard& board, const std::string& nodeFilePath);
// Node k's record, read under a shared lock of its 15 bytes (Synchronet locks a record while
// it writes it); a missing or short record is an inactive node.
NodeRead ReadSynchronetNode(SynchronetBoard& board, int k, NodeActivity& activity);
void CloseSynchronetBoard(SynchronetBoard& board);

}  // namespace quillon
