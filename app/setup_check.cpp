#include "app/setup_check.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/drop_file_guess.h"
#include "app/node_monitor.h"
#include "quillon/caller_session.h"
#include "quillon/door.h"
#include "quillon/files.h"
#include "quillon/input.h"
#include "quillon/print.h"
#include "quillon/screen.h"
#include "quillon/text_file.h"

namespace quillon {

namespace {

constexpr int lastFrameworkLine = 4;
constexpr int commentLine = 5;
constexpr int nodeFileLine = 6;
constexpr int firstCallerLogLine = nodeCountLine + 1;
constexpr float minutesForTheRows = 60;
constexpr uint16_t guessBytes = 4096;

const char* const frameworkLineWords[] = {"", "", "the board's name", "the sysop's first name",
                                          "the sysop's last name"};

void Report(const std::string& text) { ReportLine(text); }
void Problem(const std::string& text) { ReportLine(problemMark + text); }

// Right-aligns in three columns: 7 gets two leading blanks and 19 gets one. A number from 100 on
// keeps one blank and so stands a column further right.
std::string LineLabel(int number) {
  std::string label = std::to_string(number);
  return std::string(label.size() < 2 ? 3 - label.size() : 1, ' ') + label + "  ";
}

void ReportConfigLine(int number, const std::string& text, const std::string& meaning) {
  Report(LineLabel(number) + text);
  Report("       " + meaning);
}

std::string LayoutWords(BbsType type) {
  switch (type) {
    case BbsType::LOCAL: return "none: a caller at the sysop's keyboard (LOCAL)";
    case BbsType::PCB14: return "PCBoard 14 PCBOARD.SYS (PCB14)";
    case BbsType::PCB121: return "PCBoard 12 PCBOARD.SYS, the caller on COM1 (PCB121)";
    case BbsType::PCB122: return "PCBoard 12 PCBOARD.SYS, the caller on COM2 (PCB122)";
    case BbsType::DOORSYS: return "DOOR.SYS (DOORSYS)";
    case BbsType::WILDCAT: return "Wildcat CALLINFO.BBS (WILDCAT)";
    case BbsType::RBBS: return "RBBS DORINFO (RBBS)";
    case BbsType::DOOR32: return "DOOR32.SYS, read only (DOOR32)";
  }
  return "";
}

// Where a DOS path leads, or why it leads nowhere: dosOk when the file is there, else the
// error its open gave. A file that is not there is a problem unless `missingIsNormal`.
uint16_t ReportDosFile(const std::string& path, const std::string& what,
                       bool missingIsNormal = false) {
  uint16_t handle = 0;
  const uint16_t error = DosOpen(path, openRead | shareDenyNone, handle);
  if (error == dosOk) {
    DosClose(handle);
    Report("       = " + DosHostName(path));
    return dosOk;
  }
  if (error == dosInvalidDrive) {
    const bool lettered = path.size() >= 2 && path[1] == ':';
    const std::string drive = lettered ? path.substr(0, 2) : "L:";
    Problem(what + ": " + (lettered ? "drive " + drive : std::string("its drive")) +
            " is not mapped (give --drive " + drive + "DIR)");
  } else if (error == dosFileNotFound || error == dosPathNotFound) {
    if (missingIsNormal) Report("       does not exist yet: " + FailureCause());
    else Problem(what + " is missing: " + FailureCause());
  } else {
    const std::string cause = FailureCause();
    const bool folder = cause.find("is a folder") != std::string::npos ||
                        cause.find("directory") != std::string::npos;
    Problem(what + (folder ? " is a folder: " : " is not readable: ") + cause);
  }
  return error;
}

void ReportCodedLine(int number, const std::string& text, const std::string& what) {
  bool unclosed = false;
  const std::string words = DescribeCodedText(text, unclosed);
  ReportConfigLine(number, text, what + ": " + words);
  if (unclosed) Problem("line " + std::to_string(number) + ": an \"@\" is never closed");
}

// What the door reads as a number: it starts (after blanks) as one does.
bool HoldsNumber(const std::string& text) {
  const std::string trimmed = Trim(text);
  size_t at = trimmed.empty() || (trimmed[0] != '-' && trimmed[0] != '+') ? 0 : 1;
  if (at < trimmed.size() && trimmed[at] == '.') ++at;
  return at < trimmed.size() && trimmed[at] >= '0' && trimmed[at] <= '9';
}

// Digits only once the blanks around them are gone: " 12 " passes, while "1.5", "-3" and an empty
// line do not.
bool IsWholeNumber(const std::string& text) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return false;
  for (char c : trimmed) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The last run of digits in a path ("C:\PCB\CALLER.12" gives 12), or -1.
long TrailingNumber(const std::string& path) {
  // The digits need not end the path: "C:\BBS2\LOG.TXT" gives 2.
  size_t end = path.find_last_of("0123456789");
  if (end == std::string::npos) return -1;
  size_t start = end;
  while (start > 0 && path[start - 1] >= '0' && path[start - 1] <= '9') --start;
  // At most nine digits are converted, because std::stol throws on a value that does not fit and a
  // long may have only 32 bits.
  return std::stol(path.substr(start, std::min<size_t>(end - start + 1, 9)));
}

// Line 19 holds no number: the nearest line that does tells how far the lines shifted. The
// run goes on, but with every row read from the wrong lines.
void ReportNodeCountElsewhere(const std::vector<std::string>& lines) {
  auto line = [&](int number) { return lines[size_t(number - 1)]; };
  const int count = int(lines.size());
  for (int distance = 1; distance <= 3; ++distance) {
    for (int sign : {-1, 1}) {
      const int number = nodeCountLine + sign * distance;
      if (number < 1 || number > count || !IsWholeNumber(line(number))) continue;
      Problem("line 19 should hold the number of nodes, but line " + std::to_string(number) +
              " does: " + std::to_string(distance) +
              (sign < 0 ? " line(s) missing" : " line(s) too many") + " above it, so lines " +
              std::to_string(nodeFileLine) + " to " + std::to_string(number) +
              " hold the texts of other lines");
      return;
    }
  }
  Problem("line 19 should hold the number of nodes: \"" + line(nodeCountLine) + "\"");
}

// A miscounted line shifts every line after it. Two signs of it: line 19 holds no number
// while a line near it does, and caller logs named by node number that skip or repeat one.
void ReportShiftedLines(const std::vector<std::string>& lines, int nodeCount) {
  auto line = [&](int number) { return lines[size_t(number - 1)]; };
  const int count = int(lines.size());
  if (count >= nodeCountLine && !HoldsNumber(line(nodeCountLine))) {
    ReportNodeCountElsewhere(lines);
    return;
  }
  // Logs numbered k, or k plus the same offset, for node k.
  const int logs = std::min(nodeCount, count - nodeCountLine);
  if (logs < 2) return;
  const long offset = TrailingNumber(line(firstCallerLogLine)) - 1;
  if (TrailingNumber(line(firstCallerLogLine)) < 0) return;
  for (int k = 2; k <= logs; ++k) {
    const long number = TrailingNumber(line(nodeCountLine + k));
    if (number < 0) return;
    if (number != k + offset) {
      const int shifted = nodeCountLine + k;
      Problem("line " + std::to_string(shifted) + " names the log of node " +
              std::to_string(number - offset) + ", not of node " + std::to_string(k) + ": " +
              (number > k + offset
                   ? "the line of node " + std::to_string(k) + " is missing"
                   : "a line of node " + std::to_string(number - offset) + " is there twice") +
              ", so lines " + std::to_string(shifted) + " on are shifted");
      return;
    }
  }
}

// A file that does not open gives no lines, the same as an empty one.
std::vector<std::string> ReadAllConfigLines() {
  std::vector<std::string> lines;
  TextFile file;
  if (OpenText(file, doorConfig.configPath, TextMode::input, shareDenyNone) != dosOk) return lines;
  std::string line;
  while (ReadTextLine(file, line)) lines.push_back(line);
  CloseText(file);
  return lines;
}

bool dropFileThere = true;

bool WritesBack(BbsType type) { return type != BbsType::LOCAL && type != BbsType::DOOR32; }

// The file's first bytes against the layout its name chose.
void ReportDropFileLayout(const std::string& path) {
  uint16_t handle = 0;
  if (DosOpen(path, openRead | shareDenyNone, handle) != dosOk) return;
  std::string bytes(guessBytes, '\0');
  uint16_t done = 0;
  const uint16_t error = DosRead(handle, bytes.data(), guessBytes, done);
  DosClose(handle);
  if (error != dosOk) return;
  bytes.resize(done);
  const DropFileGuess guess = GuessDropFileLayout(bytes);
  if (guess.found && !SameDropFileFamily(guess.type, doorConfig.bbsType)) {
    Problem("this looks like a " + guess.name + ": " + guess.fix);
  }
}

// A board before its first caller has no drop file yet: the rest is checked all the same.
// The write-back is tried as the door makes it, by whoever runs the check.
void ReportDropFile() {
  const std::string& path = doorConfig.dropFilePath;
  const uint16_t error = ReportDosFile(path, "the drop file", true);
  const bool notYet = error == dosFileNotFound || error == dosPathNotFound;
  if (notYet) {
    dropFileThere = false;
    Report(std::string("       the BBS writes it") +
           (error == dosPathNotFound ? ", and its folder," : "") +
           " for each caller: the rest is checked without one");
  }
  if (error == dosOk) ReportDropFileLayout(path);
  if ((error == dosOk || error == dosFileNotFound) && WritesBack(doorConfig.bbsType) &&
      DosTryReplacement(path) != dosOk) {
    Problem("the drop file is not writable, so the door cannot write it back: " + FailureCause());
    doorConfig.exitCode = doorFailedExitCode;
  }
}

// Line 19 and the caller logs after it, each as the door takes it.
void ReportNodeLines(const std::vector<std::string>& lines, bool callerLogs) {
  auto line = [&](int number) {
    return size_t(number) <= lines.size() ? lines[size_t(number - 1)] : std::string();
  };
  const int count = int(lines.size());
  int nodeCount = 0;
  if (count >= nodeCountLine) {
    const float given = NumberItem(line(nodeCountLine));
    // Below one the table shows one node; a fraction is cut off, as the table counts.
    nodeCount = given < 1 ? 0 : int(given);
    ReportConfigLine(nodeCountLine, line(nodeCountLine),
                     "the number of nodes: " + Trim(NumberText(float(nodeCount))) +
                         (nodeCount < 1 ? " (the table shows node 1)" : ""));
  }
  for (int k = 1; k <= nodeCount && nodeCountLine + k <= count; ++k) {
    const int number = nodeCountLine + k;
    if (!callerLogs) {
      ReportConfigLine(
          number, line(number),
          "node " + std::to_string(k) + "'s line: not used " + "by this node file's layout");
      continue;
    }
    ReportConfigLine(number, line(number), "the caller log of node " + std::to_string(k));
    // A node that never had a caller has no log yet; its row names no door.
    ReportDosFile(line(number), "the caller log of node " + std::to_string(k), true);
  }
  for (int number = nodeCountLine + nodeCount + 1; number <= count; ++number) {
    ReportConfigLine(number, line(number), "not read");
  }

  const int wanted = nodeCountLine + nodeCount;
  if (count < wanted) {
    Problem("the file ends at line " + std::to_string(count) + ", but line 19 asks for " +
            std::to_string(wanted) + " lines (" + std::to_string(nodeCount) +
            " caller logs after it): " + std::to_string(wanted - count) + " missing");
  } else if (count > wanted && nodeCount >= 1) {
    Problem("lines " + std::to_string(wanted + 1) + " to " + std::to_string(count) +
            " follow the last caller log and are not read: is the number on line 19 too small?");
  }
  ReportShiftedLines(lines, nodeCount);
}

void ReportConfiguration() {
  const std::vector<std::string> lines = ReadAllConfigLines();
  Report("Configuration file " + doorConfig.configPath + " = " +
         DosHostName(doorConfig.configPath) + ", " + std::to_string(lines.size()) + " lines");
  auto line = [&](int number) {
    return size_t(number) <= lines.size() ? lines[size_t(number - 1)] : std::string();
  };

  if (doorConfig.dropFileHanded) {
    ReportConfigLine(1, line(1), "not used: --dropfile names the drop file");
    Report("     the drop file " + doorConfig.dropFilePath + ", " +
           LayoutWords(doorConfig.bbsType));
  } else {
    ReportConfigLine(1, line(1), "the drop file, " + LayoutWords(doorConfig.bbsType));
  }
  if (doorConfig.bbsType != BbsType::LOCAL) ReportDropFile();
  ReportCodedLine(2, line(2), frameworkLineWords[2]);
  Report("       the title: Who's on " + Trim(line(2)));
  for (int number = 3; number <= lastFrameworkLine; ++number) {
    ReportConfigLine(number, line(number), frameworkLineWords[number]);
  }

  const int count = int(lines.size());
  // Only the node status records' rows name a door from a caller log; other layouts' lines
  // there are read, but only as placeholders.
  const bool callerLogs = count >= nodeFileLine && KindOfNodeFile(line(nodeFileLine)).callerLogs;
  if (count >= commentLine) ReportConfigLine(commentLine, line(commentLine), "a comment, not read");
  if (count >= nodeFileLine) {
    const NodeFileKind kind = KindOfNodeFile(line(nodeFileLine));
    ReportConfigLine(nodeFileLine, line(nodeFileLine), "the node file: " + kind.words);
    if (kind.onDisk) ReportDosFile(line(nodeFileLine), "the node file");
  }
  for (int i = 0; statusLetterLines[i] != '\0'; ++i) {
    const int number = firstStatusLine + i;
    if (number > count) break;
    ReportCodedLine(number, line(number), std::string("status ") + statusLetterLines[i]);
  }
  ReportNodeLines(lines, callerLogs);
}

// Needs ReadCallerDropFile to have run, since it prints callerSession as that left it.
void ReportCaller() {
  const CallerSession& s = callerSession;
  Report("");
  Report("Caller");
  std::string line = "  " + s.userName + " on node " + Trim(NumberText(s.nodeNumber));
  line += LocalSession() ? ", local"
                         : ", remote on COM" + Trim(NumberText(s.comPort)) + " at " +
                               Trim(NumberText(float(s.baudRate))) + " bit/s";
  line += s.graphicsMode == 0 ? ", no graphics" : s.graphicsMode == 1 ? ", ANSI" : ", AVATAR";
  line += ", security " + Trim(NumberText(float(s.securityLevel))) + ", " +
          Trim(NumberText(MinutesLeftNow())) + " minutes left";
  Report(line);
}

void ReportNoCaller() {
  Report("");
  Report("Caller");
  Report("  none yet: the drop file the BBS writes names the caller");
  callerSession.endMinute = SessionMinute() + minutesForTheRows;
}

// Nodes past the node file's end show as inactive: a file cut inside a record is broken,
// and so is one that leaves out the caller's own node; else the nodes are just unused yet.
void ReportNodeFileLength(bool callerKnown) {
  const std::string& path = nodeMonitorSettings.nodeStatusPath;
  const NodeFileKind kind = KindOfNodeFile(path);
  if (!kind.onDisk || kind.recordBytes == 0) return;
  uint16_t handle = 0;
  if (DosOpen(path, openRead | shareDenyNone, handle) != dosOk) return;
  uint32_t length = 0;
  const uint16_t error = DosFileLength(handle, length);
  DosClose(handle);
  const uint32_t records = length / kind.recordBytes;
  const auto needed = uint32_t(nodeMonitorSettings.nodeCount);
  if (error != dosOk || records >= needed) return;
  const bool cut = length % kind.recordBytes != 0;
  const float own = callerSession.nodeNumber;
  const bool ownLeftOut = callerKnown && own > float(records) && own <= float(needed);
  const std::string text =
      "the node file holds " + std::to_string(records) + " records of " +
      std::to_string(kind.recordBytes) + " bytes" +
      (cut ? " and " + std::to_string(length % kind.recordBytes) + " bytes of one more" : "") +
      ", but line 19 asks for " + std::to_string(needed) + " nodes: " +
      (records + 1 == needed
           ? "node " + std::to_string(needed) + " shows"
           : "nodes " + std::to_string(records + 1) + " to " + std::to_string(needed) + " show") +
      " as inactive" + (ownLeftOut ? ", the caller's own among them" : "");
  if (cut || ownLeftOut) Problem(text);
  else Report("  " + text);
}

// What the caller window shows from its first row to the cursor's, as the caller would see it.
void ReportShownRows() {
  int16_t status, row, column;
  GetWindowCursor(CallerWindow, row, column, status);
  const int lastRow = column > 1 ? row : row - 1;
  for (int16_t r = 1; r <= lastRow; ++r) {
    std::string text;
    ReadWindowRow(CallerWindow, r, text, status);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    for (char& c : text)
      if (c == '\0') c = ' ';
    Report(text);
  }
  ClearWindow(CallerWindow, status);
}

void ReportTable(bool callerKnown) {
  Report("");
  Report("Table");
  ReportNodeFileLength(callerKnown);
  int16_t status;
  ClearWindow(CallerWindow, status);
  PrintTableTop();
  ReportShownRows();
  for (int k = 1; float(k) <= nodeMonitorSettings.nodeCount; ++k) {
    PrintNodeRow(k);
    ReportShownRows();
  }
}

bool tableTried = false;

void ReportNodeRows(bool callerKnown) {
  tableTried = true;
  // No line leads to the caller: the rows are drawn on the sysop's side only.
  callerSession.baudRate = 1;
  PrepareTable();
  ReportTable(callerKnown);
  CloseNodeFile();
}

// A drop file that ends the check still leaves the node rows to show: the node file does not
// depend on the caller. Nobody's time runs out meanwhile.
void ReportNodeRowsAtEnd() {
  if (tableTried) return;
  callerSession.endMinute = SessionMinute() + minutesForTheRows;
  ReportNodeRows(false);
}

// The exit code is the one a run would end with; what is marked but does not stop a run is
// pointed at.
void ReportResult() {
  Report("");
  if (doorConfig.exitCode != 0) {
    Report("The door would not serve a caller (exit code 1).");
    return;
  }
  Report(dropFileThere ? "The door would serve a caller (exit code 0)."
                       : "The door would serve a caller once the BBS writes the drop file "
                         "(exit code 0).");
  if (ReportedProblems() > 0) Report("Look at the lines marked !! all the same.");
}

}  // namespace

void RunSetupCheck() {
  doorConfig.checkOnly = true;
  AddEndRoutine(ReportResult);
  ReadDoorSetup();
  ReportConfiguration();
  AddEndRoutine(ReportNodeRowsAtEnd);
  if (dropFileThere) {
    ReadCallerDropFile();
    ReportCaller();
  } else {
    ReportNoCaller();
  }
  ReportNodeRows(dropFileThere);
  ExitDoor();
}

}  // namespace quillon
