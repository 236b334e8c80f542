#include "app/node_monitor.h"

#include <cmath>
#include <string_view>

#include "app/enigma_nodes.h"
#include "app/ini_file.h"
#include "app/magicka_nodes.h"
#include "app/mystic_nodes.h"
#include "app/node_activity.h"
#include "app/synchronet_nodes.h"
#include "app/wwiv_instances.h"
#include "quillon/api/fail_door.h"
#include "quillon/caller_session.h"
#include "quillon/door.h"
#include "quillon/files.h"
#include "quillon/print.h"
#include "quillon/prompts.h"
#include "quillon/screen.h"
#include "quillon/text_file.h"

namespace quillon {

NodeMonitorSettings nodeMonitorSettings;

namespace {

constexpr int nodeColumn = 3;
constexpr int statusColumn = 7;
constexpr int userColumn = 31;
constexpr size_t doorNameColumn = 20;  // counted from 1

// A BBS's own words for a node's doing keep a blank before the user's column.
constexpr size_t actionWidth = userColumn - statusColumn - 1;
constexpr size_t userNameWidth = sizeof(NodeStatusRecord::userName);
constexpr size_t userInfoWidth = sizeof(NodeStatusRecord::userInfo);

// Which BBS's layout the node file has, told by its name (or, for ENiGMA½, a web address).
enum class NodeFileLayout { statusRecords, synchronet, wwiv, mystic, magicka, enigma };

const struct {
  const char* fileName;
  NodeFileLayout layout;
} packageNodeFiles[] = {
    {"NODE.DAB", NodeFileLayout::synchronet},
    {"INSTANCE.DAT", NodeFileLayout::wwiv},
};

struct NodeMonitorFiles {
  NodeFileLayout layout = NodeFileLayout::statusRecords;
  RecordFile nodeStatus;  // open until the program ends
  // Node status and caller-log files that opened but could not be read, and caller logs that
  // did not open, told when the table is done.
  NodeWarnings readWarnings;
  SynchronetBoard synchronet;
  WwivBoard wwiv;
  MysticBoard mystic;
  MagickaBoard magicka;
  EnigmaBoard enigma;
  // A BBS's node list that could not be read at all: the table says so, since its every node
  // shown free would tell the caller a failure as a fact.
  bool listUnread = false;
  int configLine = 4;  // the last configuration line read
};

constexpr char listUnreadText[] = "Who is on line could not be read just now.";

NodeMonitorFiles files;

// Right after the open that failed, whose cause it tells.
void WarnUnreadable(const std::string& path) {
  ReportWarning("Node status file ( " + path + " ) cannot be read, so every node shows as " +
                "inactive: " + FailureCause());
}

// A BBS's own file may be missing for a while (a board that has not run yet); the table
// then shows every node inactive, and the sysop is told why. False then.
bool WarnIfUnreadable(const std::string& path) {
  RecordFile probe;
  if (OpenRecords(probe, path, 1, openRead | shareDenyNone) == dosOk) {
    CloseRecords(probe);
    return true;
  }
  WarnUnreadable(path);
  return false;
}

// Shared with the other nodes, and made when missing: a new, empty file has every node
// inactive. A file the door may only read is read all the same; a check only reads, on
// write-protected disks.
void OpenNodeStatusFile(const std::string& path) {
  constexpr uint16_t length = sizeof(NodeStatusRecord);
  if (!doorConfig.checkOnly &&
      OpenRecords(files.nodeStatus, path, length, openReadWrite | shareDenyNone) == dosOk) {
    return;
  }
  if (OpenRecords(files.nodeStatus, path, length, openRead | shareDenyNone) != dosOk) {
    WarnUnreadable(path);
  }
}

// Whether the folder of a BBS's per-node files can be searched at all, asked with a name of
// its pattern that no node has (node 0): a file that is not there is a free node, a folder that
// is not there (or shut) leaves every node unknown. The readers tell the sysop which.
bool NodeFolderReachable(const std::string& folder, const std::string& probeName) {
  std::string bytes;
  uint32_t length = 0;
  const uint16_t error = ReadFileStart(folder + probeName, 0, bytes, length);
  return error != dosPathNotFound && error != dosAccessDenied;
}

// The next configuration line into `line`, whose room is used again.
void ReadConfigLine(std::string& line) {
  ++files.configLine;
  if (!ReadTextLine(doorConfig.configFile, line)) {
    quillon::FailDoor("Configuration file ( " + doorConfig.configName + " ) ends before line " +
                      std::to_string(files.configLine) + "!");
  }
}

std::string NextConfigLine() {
  std::string line;
  ReadConfigLine(line);
  return line;
}

}  // namespace

float NumberItem(const std::string& line) {
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return 0;
  const size_t end = line.find_first_of(", ", start);
  return float(NumberValue(std::string_view(line).substr(start, end - start)));
}

void ReadNodeMonitorSettings() {
  NodeMonitorSettings& settings = nodeMonitorSettings;
  NextConfigLine();
  settings.nodeStatusPath = NextConfigLine();
  for (const char* letter = statusLetterLines; *letter != '\0'; ++letter) {
    settings.statusTexts[size_t(*letter - firstStatusLetter)] = NextConfigLine();
  }
  settings.nodeCount = NumberItem(NextConfigLine());
  std::string line;
  for (int k = 1; float(k) <= settings.nodeCount; ++k) {
    ReadConfigLine(line);
    settings.callerLogPaths.Add(line);
  }
  CloseText(doorConfig.configFile);
}

namespace {

std::string_view TrimRight(std::string_view text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The node's record read under a lock of exactly its bytes; inactive when the node status
// file has no such record. The door only reads it, so its lock is shared: a BBS writing the
// record is kept out, other doors reading it at the same time are not.
NodeRead ReadStatusRecord(int k, NodeActivity& activity) {
  activity.Reset();
  if (!files.nodeStatus.open) return NodeRead::done;
  if (LockRecordShared(files.nodeStatus, uint32_t(k)) != dosOk) return NodeRead::locked;
  NodeStatusRecord record{};
  uint16_t done = 0;
  const uint16_t error = GetRecord(files.nodeStatus, uint32_t(k), &record, done);
  if (error != dosOk) {
    files.readWarnings.Add("node status DOS error " + std::to_string(error),
                           "Node status file ( " + nodeMonitorSettings.nodeStatusPath +
                               " ) cannot be read, so node " + std::to_string(k) +
                               " shows as inactive: " + FailureCause());
  }
  UnlockRecord(files.nodeStatus, uint32_t(k));
  const std::string node(record.node, sizeof record.node);
  if (error != dosOk || done != sizeof record || node == "  ") return NodeRead::done;

  activity.active = true;
  activity.node = Trim(node);
  const char first = record.status[0];
  if (first >= firstStatusLetter && first <= lastStatusLetter) activity.statusLetter = first;
  if (first == ' ') activity.statusLetter = 'B';
  const std::string_view status(record.status, sizeof record.status);
  if (NumberValue(status) > 0) {
    activity.chatNode = status.substr(status.find_first_not_of(' '));
  }
  activity.userName.assign(record.userName, sizeof record.userName);
  activity.userInfo.assign(record.userInfo, sizeof record.userInfo);
  return NodeRead::done;
}

NodeFileLayout LayoutOf(const std::string& path) {
  if (IsEnigmaUrl(path)) return NodeFileLayout::enigma;
  const std::string name = NameOf(path);
  for (const auto& package : packageNodeFiles) {
    if (SameIgnoringCase(name, package.fileName)) return package.layout;
  }
  if (IsMysticNodeFile(name)) return NodeFileLayout::mystic;
  if (IsMagickaNodeFile(name)) return NodeFileLayout::magicka;
  return NodeFileLayout::statusRecords;
}

// What a reader found wrong goes to the sysop once.
void ReportReaderWarnings(std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) ReportWarning(warning);
  warnings.clear();
}

void ReportReaderWarnings(NodeWarnings& warnings) {
  for (const std::string& warning : warnings.Take()) ReportWarning(warning);
}

}  // namespace

// A switch, so that a layout added later cannot go without its words.
NodeFileKind KindOfNodeFile(const std::string& path) {
  switch (LayoutOf(path)) {
    case NodeFileLayout::synchronet:
      return {"Synchronet's node file (ctrl/node.dab)", true, sizeof(SynchronetNodeRecord)};
    case NodeFileLayout::wwiv: return {"WWIV's instance file (data/instance.dat)", true};
    // These files are there only while their node is in use.
    case NodeFileLayout::mystic:
      return {"Mystic's node files (chat<n>.dat in that folder, one per node in use)", false};
    case NodeFileLayout::magicka:
      return {"Magicka's node files (nodeinuse.<n> in that folder, one per node in use)", false};
    case NodeFileLayout::enigma: return {"ENiGMA\xAB's node list from its web server", false};
    case NodeFileLayout::statusRecords: break;
  }
  return {"node status records of 53 bytes, one per node", true, sizeof(NodeStatusRecord), true};
}

namespace {

NodeRead ReadNodeActivity(int k, NodeActivity& activity) {
  switch (files.layout) {
    case NodeFileLayout::synchronet: return ReadSynchronetNode(files.synchronet, k, activity);
    case NodeFileLayout::wwiv: return ReadWwivInstance(files.wwiv, k, activity);
    case NodeFileLayout::mystic: return ReadMysticNode(files.mystic, k, activity);
    case NodeFileLayout::magicka: return ReadMagickaNode(files.magicka, k, activity);
    case NodeFileLayout::enigma: return ReadEnigmaNode(files.enigma, k, activity);
    case NodeFileLayout::statusRecords: break;
  }
  return ReadStatusRecord(k, activity);
}

// The door a node is in, from the last record of its caller log: the text from column 20 up
// to the next ")". False when the log has no such text.
// A caller log that cannot be read leaves its node's door unnamed; the sysop is told why.
bool CallerLogFailed(int k, const std::string& path, uint16_t error) {
  if (error == dosOk) return false;
  files.readWarnings.Add("caller log DOS error " + std::to_string(error),
                         "Caller log ( " + path + " ) cannot be read, so node " +
                             std::to_string(k) + "'s door is not named: " + FailureCause());
  return true;
}

bool DoorOfNode(int k, std::string& doorName) {
  if (size_t(k) > nodeMonitorSettings.callerLogPaths.Count()) return false;
  const std::string path(nodeMonitorSettings.callerLogPaths[size_t(k - 1)]);
  RecordFile log;
  if (CallerLogFailed(k, path,
                      OpenRecords(log, path, sizeof(CallerLogRecord), openRead | shareDenyNone))) {
    return false;
  }
  bool found = false;
  uint32_t length = 0;
  if (CallerLogFailed(k, path, RecordFileLength(log, length))) {
    CloseRecords(log);
    return false;
  }
  // The nearest whole record, halves to the even one: a log cut short in its last record.
  constexpr uint32_t recordBytes = sizeof(CallerLogRecord);
  uint32_t last = length / recordBytes;
  const uint32_t rest = length % recordBytes;
  if (2 * rest > recordBytes || (2 * rest == recordBytes && last % 2 == 1)) ++last;
  CallerLogRecord record{};
  uint16_t done = 0;
  if (last >= 1 && !CallerLogFailed(k, path, GetRecord(log, last, &record, done))) {
    const std::string_view text(record.text, sizeof record.text);
    const size_t close = text.find(')', doorNameColumn - 1);
    if (close != std::string_view::npos) {
      doorName = text.substr(doorNameColumn - 1, close - (doorNameColumn - 1));
      found = true;
    }
  }
  CloseRecords(log);
  return found;
}

void ClearLocalScreen() {
  int16_t status;
  ClearWindow(CallerWindow, status);
  ClearWindow(StatusWindow, status);
}

// Kept from row to row, so that a row's texts reuse the room of the row before: a run of
// 10,000 nodes takes 65.5M instructions so and 67.6M with them fresh for each row (callgrind).
NodeActivity rowActivity;
std::string rowNode;
std::string rowStatusText;
std::string rowInfoText;

// A row's fields that come from the node's files, whichever BBS's reader filled them: all of
// them reach the screens here, and only literally. The status text is the sysop's when coded.
void PrintActivityRow(const NodeRow& row) {
  rowInfoText.clear();
  if (!row.info.empty()) {
    rowInfoText.assign(row.doorNameShown ? " - " : " (").append(row.info);
    if (!row.doorNameShown) rowInfoText += ')';
  }
  const RowField fields[] = {
      {nodeColumn, row.node},
      {statusColumn, row.statusText, row.coded},
      {userColumn, row.userName},
      {0, rowInfoText},
  };
  PrintRow(std::span(fields, row.info.empty() ? 3 : 4), yellow);
  NewLines(1);
}

}  // namespace

NodeRow ReadNodeRow(int k) {
  const NodeMonitorSettings& settings = nodeMonitorSettings;
  NodeActivity& activity = rowActivity;
  if (ReadNodeActivity(k, activity) == NodeRead::locked) {
    quillon::FailDoor("Node status file ( " + settings.nodeStatusPath + " ) record " +
                      std::to_string(k) + " stays locked!");
  }
  NodeRow row;
  if (!activity.active) {
    rowNode = std::to_string(k);
    row.node = rowNode;
    row.statusText = "(Inactive Node)";
    return row;
  }

  row.active = true;
  row.node = activity.node;
  const bool ownNode = float(k) == callerSession.nodeNumber;
  const char letter = activity.doorUnmarked && ownNode ? 'D' : activity.statusLetter;
  row.statusLetter = letter;
  std::string_view& statusText = row.statusText;
  bool& coded = row.coded;
  coded = true;
  if (letter >= firstStatusLetter && letter <= lastStatusLetter) {
    statusText = settings.statusTexts[size_t(letter - firstStatusLetter)];
  }
  // The BBS's own words and another node's number are the node file's, not the sysop's.
  if (!activity.actionText.empty()) {
    statusText = TrimRight(std::string_view(activity.actionText).substr(0, actionWidth));
    coded = false;
  }
  if (!activity.chatNode.empty()) {
    rowStatusText.assign("Chatting with node ").append(activity.chatNode);
    statusText = rowStatusText;
    coded = false;
  }
  std::string_view info = activity.userInfo;
  if (letter == 'D') {
    coded = true;
    if (ownNode) {
      info = "ONLINE";
      statusText = "Checking whose online";
    } else {
      statusText = settings.statusTexts['D' - firstStatusLetter];
      // The node status file's own layout names the door in the node's caller log.
      if (files.layout == NodeFileLayout::statusRecords) {
        activity.hasDoorName = DoorOfNode(k, activity.doorName);
      }
      if (activity.hasDoorName) {
        info = activity.doorName;
        row.doorNameShown = true;
      }
    }
  }
  row.userName = TrimRight(std::string_view(activity.userName).substr(0, userNameWidth));
  row.info = TrimRight(info.substr(0, userInfoWidth));
  return row;
}

void PrintNodeRow(int k) {
  const NodeRow row = ReadNodeRow(k);
  if (!row.active) {
    const RowField fields[] = {{nodeColumn, row.node, true}, {statusColumn, row.statusText, true}};
    PrintRow(fields, yellow);
    NewLines(1);
    return;
  }
  PrintActivityRow(row);
}

void OpenNodeFile() {
  const std::string& path = nodeMonitorSettings.nodeStatusPath;
  CloseNodeFile();
  files.layout = LayoutOf(path);
  files.listUnread = false;
  // A Mystic or Magicka node file is there only while its node is in use.
  bool readable = true;
  if (files.layout == NodeFileLayout::synchronet || files.layout == NodeFileLayout::wwiv) {
    readable = WarnIfUnreadable(path);
  }
  switch (files.layout) {
    case NodeFileLayout::mystic:
      OpenMysticBoard(files.mystic, path);
      files.listUnread = !NodeFolderReachable(files.mystic.folder,
                                              files.mystic.prefix + "0" + files.mystic.suffix);
      break;
    case NodeFileLayout::magicka:
      OpenMagickaBoard(files.magicka, path);
      files.listUnread = !NodeFolderReachable(files.magicka.folder, files.magicka.prefix + "0");
      break;
    case NodeFileLayout::enigma:
      OpenEnigmaBoard(files.enigma, path);
      if (files.enigma.machineFailed) {
        quillon::FailDoor("Node list ( " + UrlForLog(files.enigma.url) +
                          " ) cannot be read: " + files.enigma.problem);
      }
      files.listUnread = !files.enigma.problem.empty();
      ReportReaderWarnings(files.enigma.warnings);
      break;
    case NodeFileLayout::synchronet:
      OpenSynchronetBoard(files.synchronet, path);
      files.listUnread = !readable;
      break;
    case NodeFileLayout::wwiv:
      OpenWwivBoard(files.wwiv, path);
      files.listUnread = !readable;
      break;
    case NodeFileLayout::statusRecords: OpenNodeStatusFile(path); break;
  }
}

void CloseNodeFile() {
  // The table is done: what its rows met is told now, once per kind of problem.
  ReportReaderWarnings(files.mystic.warnings);
  ReportReaderWarnings(files.magicka.warnings);
  ReportReaderWarnings(files.readWarnings);
  CloseRecords(files.nodeStatus);
  CloseSynchronetBoard(files.synchronet);
  files.listUnread = false;
  files.wwiv = WwivBoard{};
  files.mystic = MysticBoard{};
  files.magicka = MagickaBoard{};
  files.enigma = EnigmaBoard{};
}

std::string OpenNodeFileForList() {
  const std::string& path = nodeMonitorSettings.nodeStatusPath;
  const NodeFileLayout layout = LayoutOf(path);
  if (layout == NodeFileLayout::enigma) {
    CloseNodeFile();
    files.layout = layout;
    OpenEnigmaBoard(files.enigma, path);
    files.enigma.warnings.clear();
    files.listUnread = !files.enigma.problem.empty();
    if (!files.listUnread) return {};
    return "Node list ( " + UrlForLog(files.enigma.url) +
           " ) cannot be read: " + files.enigma.problem;
  }
  if (KindOfNodeFile(path).onDisk) {
    RecordFile probe;
    if (OpenRecords(probe, path, 1, openRead | shareDenyNone) != dosOk) {
      return "Node status file ( " + path + " ) cannot be read: " + FailureCause();
    }
    CloseRecords(probe);
  }
  OpenNodeFile();
  if (!files.listUnread) return {};
  // Only a Mystic or Magicka folder is left to be unreachable.
  const bool mystic = layout == NodeFileLayout::mystic;
  const std::string folder = mystic ? files.mystic.folder : files.magicka.folder;
  std::string bytes;
  uint32_t length = 0;
  ReadFileStart(folder + (mystic ? files.mystic.prefix + "0" + files.mystic.suffix
                                 : files.magicka.prefix + "0"),
                0, bytes, length);
  return "Node folder ( " + folder + " ) cannot be read: " + FailureCause();
}

void PrepareTable() {
  ReadNodeMonitorSettings();
  doorConfig.doorName = "Quillon Monitor BBS";
  doorConfig.doorVersion = "1.0";
  OpenNodeFile();
  if (nodeMonitorSettings.nodeCount < 1) nodeMonitorSettings.nodeCount = 1;
}

void PrintTableTop() {
  const std::string title = "Who's on " + Trim(doorConfig.boardName);
  CentreNextText(title);
  PrintText(title, 0, 1, lightGreen);
  if (files.listUnread) PrintLiteral(listUnreadText, 0, 1, lightRed);
  PrintText(tableHeading, 0, 1, lightCyan);
}

void RunNodeMonitor() {
  StartDoor();
  ClearLocalScreen();
  PrepareTable();
  PrintTableTop();
  for (int k = 1; float(k) <= nodeMonitorSettings.nodeCount; ++k) PrintNodeRow(k);
  CloseNodeFile();
  if (doorConfig.pauseAtEnd) PressAnyKeyPrompt();
  ExitDoor();
}

}  // namespace quillon
