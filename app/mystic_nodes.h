#pragma once
// Mystic's node files: chat<n>.dat in its data folder, one per node, written anew (truncated
// and rewritten) whenever what the node does changes and deleted when its caller leaves; Mystic
// takes no lock on them. The layout is the one of the public 1.10 sources: later versions are
// closed, so a file of another size is refused rather than guessed at.
#include <cstdint>
#include <string>
#include <vector>

#include "app/node_activity.h"

namespace quillon {

// One chat<n>.dat: a packed Pascal record, its strings a length byte and then up to their
// declared size (bytes after the length may be left from an earlier, longer value).
struct MysticChatRecord {
  uint8_t active;        // a user is on the node
  uint8_t name[31];      // String[30]
  uint8_t action[41];    // String[40], with Mystic's pipe colour codes
  uint8_t location[31];  // String[30]
  uint8_t gender;
  uint8_t age;
  uint8_t baud[7];    // String[6]: "TELNET", "LOCAL", ...
  uint8_t invisible;  // the user asked not to be seen
  uint8_t available;
  uint8_t inChat;  // in multinode chat
  uint8_t room;
};
static_assert(sizeof(MysticChatRecord) == 117);

struct MysticBoard {
  std::string folder;          // the data folder, with its separator
  std::string prefix, suffix;  // around the node number, as line 6 spells them
  NodeWarnings warnings;       // for the sysop, once the table is done
  bool folderTold = false;     // the data folder is missing, and a warning says so
};

// True for a name such as "chat1.dat" or "CHAT12.DAT".
bool IsMysticNodeFile(const std::string& name);
// `chatFilePath` names any node's chat<n>.dat; node k's is chat<k>.dat beside it.
void OpenMysticBoard(MysticBoard& board, const std::string& chatFilePath);
// A missing or empty file (Mystic between truncating and writing it) is a free node; a file
// of another size than 117 bytes, or one that cannot be read, is one too, with a warning.
NodeRead ReadMysticNode(MysticBoard& board, int k, NodeActivity& activity);

// Text of Mystic's with its pipe colour codes |00 to |23 taken out.
std::string WithoutPipeCodes(const std::string& text);

}  // namespace quillon
