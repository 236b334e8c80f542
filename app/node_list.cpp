#include "app/node_list.h"

#include <algorithm>
#include <cstdint>

#include "quillon/caller_session.h"
#include "quillon/code_page.h"
#include "quillon/door.h"
#include "quillon/files.h"
#include "quillon/print.h"

namespace quillon {

namespace {

// The table's columns, counted from 1.
constexpr size_t nodeColumn = 3;
constexpr size_t statusColumn = 7;
constexpr size_t userColumn = 31;
constexpr size_t writeChunkBytes = 32768;
constexpr uint16_t standardOutputHandle = 1;  // open in every DOS program

void PadTo(std::string& line, size_t column) {
  if (line.size() < column - 1) line.resize(column - 1, ' ');
}

void WriteOut(const std::string& text) {
  for (size_t at = 0; at < text.size(); at += writeChunkBytes) {
    const size_t count = std::min(writeChunkBytes, text.size() - at);
    uint16_t done = 0;
    DosWrite(standardOutputHandle, text.data() + at, uint16_t(count), done);
  }
}

bool listed = false;

// A JSON list that ends before its document is written ends with the error document, so that
// a page or a bot reading it never reads half a list or nothing at all.
void WriteErrorUnlessListed() {
  if (listed) return;
  const std::string cause = LastFailure();
  WriteOut(NodeListErrorJson(cause.empty() ? "the node list was not read" : cause));
}

}  // namespace

ListedNode ListNode(int k) {
  const NodeRow row = ReadNodeRow(k);
  ListedNode node;
  node.number = k;
  node.active = row.active;
  node.node = row.node;
  node.statusLetter = row.statusLetter;
  // The sysop's codes colour the table; outside it they are taken out, and no macro is
  // expanded, since there is no caller to fill one.
  node.activity = row.coded ? UncodedText(std::string(row.statusText)) : row.statusText;
  node.activity.erase(node.activity.find_last_not_of(' ') + 1);
  node.user = row.userName;
  (row.doorNameShown ? node.door : node.location) = row.info;
  return node;
}

std::string NodeListText(const std::vector<ListedNode>& nodes) {
  std::string text;
  std::string line;
  for (const ListedNode& node : nodes) {
    line.clear();
    PadTo(line, nodeColumn);
    line += node.node;
    PadTo(line, statusColumn);
    line += node.activity;
    if (node.active) {
      PadTo(line, userColumn);
      line += node.user;
      if (!node.door.empty()) line += " - " + node.door;
      if (!node.location.empty()) line += " (" + node.location + ")";
    }
    // A blank a control byte became may end the line as well as padding does.
    line = Utf8FromCp437(line);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

void RunNodeList(ListForm form) {
  if (form == ListForm::json) AddEndRoutine(WriteErrorUnlessListed);
  ReadDoorSetup();
  // No caller: the drop file is not the list's to read or write back, no node is the
  // caller's own, and nothing goes to a line.
  doorConfig.bbsType = BbsType::LOCAL;
  callerSession.baudRate = 1;
  callerSession.nodeNumber = 0;
  ReadNodeMonitorSettings();
  if (nodeMonitorSettings.nodeCount < 1) nodeMonitorSettings.nodeCount = 1;
  const std::string problem = OpenNodeFileForList();
  if (!problem.empty()) {
    ReportFailure({problem});
    ExitDoor(DoorEnd::failed);
  }
  std::vector<ListedNode> nodes;
  for (int k = 1; float(k) <= nodeMonitorSettings.nodeCount; ++k) nodes.push_back(ListNode(k));
  CloseNodeFile();
  const std::string board = UncodedText(Trim(doorConfig.boardName));
  WriteOut(form == ListForm::json ? NodeListJson(board, nodes, UtcTimeText())
                                  : NodeListText(nodes));
  listed = true;
  ExitDoor();
}

}  // namespace quillon
