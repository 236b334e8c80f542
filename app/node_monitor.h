#pragma once
// The who's-online door: after the framework's start-up it reads its own configuration lines,
// reads the BBS's node status file record by record and shows one row per node.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

constexpr char firstStatusLetter = 'A';
constexpr char lastStatusLetter = 'X';
constexpr size_t statusLetterCount = lastStatusLetter - firstStatusLetter + 1;

// Lines kept in one block of text with where each ends: a board's thousands of caller-log
// paths cost a few allocations, not one each.
class TextLines {
 public:
  void Add(std::string_view line) {
    text.append(line);
    ends.push_back(text.size());
  }
  std::string_view operator[](size_t k) const {
    const size_t start = k == 0 ? 0 : ends[k - 1];
    return std::string_view(text).substr(start, ends[k] - start);
  }
  size_t Count() const { return ends.size(); }

 private:
  std::string text;
  std::vector<size_t> ends;
};

struct NodeMonitorSettings {
  std::string nodeStatusPath;
  // By letter from 'A'; the letters without a configuration line stay empty.
  std::array<std::string, statusLetterCount> statusTexts;
  float nodeCount = 0;
  TextLines callerLogPaths;  // node 1 first
};

extern NodeMonitorSettings nodeMonitorSettings;

// One record of the node status file: node k's record starts at byte (k - 1) x 53.
struct NodeStatusRecord {
  char status[2];  // a status letter, the number of a node chatted with, or blank
  char node[2];    // two blanks: the node is not active
  char userName[25];
  char userInfo[24];
};
static_assert(sizeof(NodeStatusRecord) == 53);

// One record of a node's caller log; the last one tells which door the node is in.
struct CallerLogRecord {
  char text[62];  // the door's name from column 20 up to the next ")"
  char unused[2];
};
static_assert(sizeof(CallerLogRecord) == 64);

// Configuration lines 7 to 18, in file order.
constexpr char statusLetterLines[] = "ABDEGLOPRTUX";
constexpr int firstStatusLine = 7;
constexpr int nodeCountLine = 19;
constexpr char tableHeading[] = "  #   Status                  User";

[[noreturn]] void RunNodeMonitor();

// Lines 5 on of the configuration file, after start-up; a file that ends early ends the door.
void ReadNodeMonitorSettings();

// After start-up: lines 5 on read, the door named, the node file open, one node at least.
void PrepareTable();
// The centred title and the column heading.
void PrintTableTop();

// A number item: the characters up to the first comma or blank after leading blanks.
float NumberItem(const std::string& line);

// What the table takes a node file to be, by the same choice of reader the table makes.
struct NodeFileKind {
  std::string words;         // for the sysop
  bool onDisk;               // a DOS path the door opens (not, say, a web address)
  uint32_t recordBytes = 0;  // a node's record, node 1 first; 0 for another layout
  bool callerLogs = false;   // its rows name a node's door from the node's caller log
};
NodeFileKind KindOfNodeFile(const std::string& path);

// The table's pieces of the main flow. The node file is the one `nodeStatusPath` names, read
// in Synchronet's layout when it is called NODE.DAB, in WWIV's when INSTANCE.DAT, as Mystic's
// CHAT<n>.DAT files, as Magicka's NODEINUSE.<n> files (names in any case), from ENiGMA½'s
// web server when it is an http:// or https:// address, else as node status records.
void OpenNodeFile();
void PrintNodeRow(int k);

// A node's row before it is printed; its texts stay valid until the next row is read.
struct NodeRow {
  bool active = false;    // false: "(Inactive Node)" is its status text
  std::string_view node;  // the node's number as the node file gives it
  char statusLetter = 0;  // the letter whose configured text it shows; 0 for none
  std::string_view statusText;
  bool coded = false;          // the status text is the sysop's, with its "@" codes
  std::string_view userName;   // blanks after it taken off, as every text here
  std::string_view info;       // where the user is from, or the door the node is in
  bool doorNameShown = false;  // `info` names the node's door
};
NodeRow ReadNodeRow(int k);

// OpenNodeFile for a list outside the door, where every node shown free would report a
// failure as a fact: why the BBS's node list cannot be read at all (its file, its folder,
// its web server), told once here and not warned of; empty when it can.
std::string OpenNodeFileForList();
// After the rows: what their files had wrong is told, one warning per kind of problem.
void CloseNodeFile();

}  // namespace quillon
