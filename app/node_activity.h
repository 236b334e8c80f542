#pragma once
// What a node file tells of one node, whichever BBS wrote it; the node monitor makes the
// node's row of it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

struct NodeActivity {
  bool active = false;        // false: "(Inactive Node)"
  std::string node;           // the node's number as shown
  char statusLetter = 0;      // 'A' to 'X' picks a configured status text; 0 shows none
  std::string actionText;     // not empty: the BBS's own words for what the node does, shown
                              // in place of the letter's text
  bool doorUnmarked = false;  // the BBS does not tell that a node is in a door: the
                              // caller's own node is taken as in this one
  std::string chatNode;       // not empty: chatting with this node
  std::string userName;
  std::string userInfo;      // shown in parentheses
  bool hasDoorName = false;  // the file names the door the node is in
  std::string doorName;

  // As a new record, the strings keeping their room: a reader fills one per row.
  void Reset();
  bool operator==(const NodeActivity&) const = default;
};

enum class NodeRead { done, locked };

// Bytes of a BBS's record as the table shows them: up to the first padding byte (NUL or
// ETX), with control bytes as blanks so that a row stays one row on both screens; every other
// byte is its CP437 character.
std::string RecordText(std::string_view bytes);

// The DOS path's last name, without its folder.
std::string NameOf(const std::string& path);

// True when `name` is `prefix`, one or more digits, then `suffix`, ignoring case, as "CHAT1.DAT"
// is for "chat" and ".dat".
bool IsNumberedName(const std::string& name, const std::string& prefix, const std::string& suffix);

// The first `count` bytes (or fewer) of a file the BBS writes without locks, and its length.
// DOS's error when it cannot be opened.
uint16_t ReadFileStart(const std::string& path, uint16_t count, std::string& bytes,
                       uint32_t& length);

// A BBS that keeps a file per node only while the node is in use (Mystic, Magicka): why node
// k's file could not be read, for the sysop, after `ReadFileStart` answered `error`. Empty for
// a file that is simply not there (a free node), and once the missing folder has been told.
std::string NodeFileProblem(uint16_t error, const std::string& path, int k,
                            const std::string& package, bool& folderTold);

// The folder part of a DOS path with its separator ("C:\SBBS\CTRL\"); empty for a bare name.
std::string FolderOf(const std::string& path);

// A 16-bit number as the BBSes store it, low byte first.
inline uint16_t LittleEndianWord(const uint8_t (&bytes)[2]) {
  return uint16_t(bytes[1] << 8 | bytes[0]);
}

// What a reader found wrong with its nodes' files, for the sysop: one warning per kind of
// problem for the whole table, so a board of many nodes does not flood the run log. Each keeps
// the first node's words and counts the nodes after it.
class NodeWarnings {
 public:
  void Add(const std::string& kind, const std::string& text);
  // One line per kind, in the order first met; then none until more are added.
  std::vector<std::string> Take();
  bool Empty() const { return kinds.empty(); }

 private:
  struct Kind {
    std::string kind, text;
    int moreNodes = 0;
  };
  std::vector<Kind> kinds;
};

// NodeFileProblem's warning, under a kind of its own for each DOS error.
void AddNodeFileProblem(NodeWarnings& warnings, uint16_t error, const std::string& path, int k,
                        const std::string& package, bool& folderTold);

}  // namespace quillon
