#pragma once
// quillon --list and --json: the board's nodes for programs outside the door (a web page, a
// bot, a script), read by the table's own readers and shown as its rows show them, with no
// caller: no drop file read or written back, no node taken as the caller's, nothing written.
// Exit code 0 when the list was read, 1 with the cause on standard error when it could not be
// (and, for JSON, {"error": "..."} on standard output).
#include <string>
#include <vector>

#include "app/node_monitor.h"
#include "quillon/host.h"

namespace quillon {

// One node as the list gives it, its texts in CP437 as the table's.
struct ListedNode {
  int number = 0;
  bool active = false;
  std::string node;  // as the row shows it
  char statusLetter = 0;
  std::string activity;  // the row's status text, without the sysop's codes
  std::string user;
  std::string location;
  std::string door;
};

// Node k as the table reads it, after OpenNodeFile.
ListedNode ListNode(int k);

// The nodes as lines of the table's rows, in UTF-8, one per node.
std::string NodeListText(const std::vector<ListedNode>& nodes);
// The nodes as one JSON document in UTF-8: {"board", "nodes": [...], "read_at"}.
std::string NodeListJson(const std::string& board, const std::vector<ListedNode>& nodes,
                         const std::string& readAt);
// The document a failed read gives.
std::string NodeListErrorJson(const std::string& cause);

[[noreturn]] void RunNodeList(ListForm form);

}  // namespace quillon
