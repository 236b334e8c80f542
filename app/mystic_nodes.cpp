/*
 * Turns one fixed-size binary record per node into a NodeActivity. OpenMysticBoard splits a sample
 * path into folder, prefix and suffix, and ReadMysticNode puts a node number between them. The
 * activity is reset first, so each early return before the record is accepted leaves an inactive
 * node.
 */
#include "app/mystic_nodes.h"

#include <cstring>

#include "quillon/files.h"

namespace quillon {

namespace {

const std::string filePrefix = "chat";
const std::string fileSuffix = ".dat";
constexpr int lastPipeColour = 23;

// A Pascal string: its length byte, then at most the declared size.
template <size_t size>
std::string PascalText(const uint8_t (&field)[size]) {
  // The cap keeps a damaged length byte from reading past the field: in a 31-byte field, a length
  // of 200 gives 30 characters.
  const size_t length = field[0] < size - 1 ? field[0] : size - 1;
  return std::string(reinterpret_cast<const char*>(field + 1), length);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsMysticNodeFile(const std::string& name) {
  return IsNumberedName(name, filePrefix, fileSuffix);
}

std::string WithoutPipeCodes(const std::string& text) {
  std::string out;
  for (size_t at = 0; at < text.size(); ++at) {
    // A code needs both digits and a value up to 23: "|15Chat" becomes "Chat", while "|24" and a
    // final "|1" stay as text.
    if (text[at] == '|' && at + 2 < text.size() && IsDigit(text[at + 1]) && IsDigit(text[at + 2]) &&
        (text[at + 1] - '0') * 10 + (text[at + 2] - '0') <= lastPipeColour) {
      at += 2;
      continue;
    }
    out += text[at];
  }
  return out;
}

void OpenMysticBoard(MysticBoard& board, const std::string& chatFilePath) {
  board = MysticBoard{};
  board.folder = FolderOf(chatFilePath);
  const std::string name = NameOf(chatFilePath);
  board.prefix = name.substr(0, filePrefix.size());
  // Needs a name that IsMysticNodeFile accepts: with one shorter than the suffix, the subtraction
  // would wrap and substr would throw.
  board.suffix = name.substr(name.size() - fileSuffix.size());
}

NodeRead ReadMysticNode(MysticBoard& board, int k, NodeActivity& activity) {
  activity.Reset();
  const std::string path = board.folder + board.prefix + std::to_string(k) + board.suffix;
  std::string bytes;
  uint32_t length = 0;
  MysticChatRecord record{};
  const uint16_t error = ReadFileStart(path, sizeof record, bytes, length);
  if (error != dosOk) {
    AddNodeFileProblem(board.warnings, error, path, k, "Mystic", board.folderTold);
    return NodeRead::done;
  }
  if (length == 0) return NodeRead::done;
  // Both sizes count, since without a lock the file can change between asking its length and
  // reading it.
  if (length != sizeof record || bytes.size() != sizeof record) {
    board.warnings.Add("size", "Mystic node file ( " + path + " ) holds " + std::to_string(length) +
                                   " bytes, not the " + std::to_string(sizeof record) +
                                   " of Mystic 1.10's layout, so node " + std::to_string(k) +
                                   " shows as inactive");
    return NodeRead::done;
  }
  std::memcpy(&record, bytes.data(), sizeof record);
  // As Mystic's own list: an invisible user's node shows as free.
  if (record.active == 0 || record.invisible != 0) return NodeRead::done;

  activity.active = true;
  activity.node = std::to_string(k);
  activity.doorUnmarked = true;
  activity.userName = RecordText(PascalText(record.name));
  activity.userInfo = RecordText(PascalText(record.location));
  // The action text stays empty here, because a row would show it in place of letter A's text.
  if (record.inChat != 0) {
    activity.statusLetter = 'A';
    return NodeRead::done;
  }
  activity.actionText = RecordText(WithoutPipeCodes(PascalText(record.action)));
  // An action of nothing but blanks or colour codes would leave the status column bare, so letter
  // B's text stands in.
  if (activity.actionText.find_first_not_of(' ') == std::string::npos) {
    activity.actionText.clear();
    activity.statusLetter = 'B';
  }
  return NodeRead::done;
}

}  // namespace quillon
