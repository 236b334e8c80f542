#pragma once
// What a node file tells of one node, whichever BBS wrote it; the node monitor makes the
// node's row of it.
#include <cstdint>
#include <string>
#include <string_view>

struct NodeActivity {
  bool active = false;      // false: "(Inactive Node)"
  std::string node;         // the node's number as shown
  char statusLetter = 0;    // 'A' to 'X' picks a configured status text; 0 shows none
  std::string chatNode;     // not empty: chatting with this node
  std::string userName;
  std::string userInfo;     // shown in parentheses
  bool hasDoorName = false; // the file names the door the node is in
  std::string doorName;
};

enum class NodeRead { done, locked };

// Bytes of a BBS's record as the table shows them: up to the first padding byte (NUL or
// ETX), with control bytes as blanks so that a row stays one row on both screens; every other
// byte is its CP437 character.
std::string RecordText(std::string_view bytes);

// The folder part of a DOS path with its separator ("C:\SBBS\CTRL\"); empty for a bare name.
std::string FolderOf(const std::string& path);

// A 16-bit number as the BBSes store it, low byte first.
inline uint16_t LittleEndianWord(const uint8_t (&bytes)[2]) {
  return uint16_t(bytes[1] << 8 | bytes[0]);
}
