/*
 * Shared groundwork for the node file readers: taking DOS paths and numbered names apart, reading
 * a file's start, cleaning record text and gathering warnings. A reader passes the error from
 * ReadFileStart to AddNodeFileProblem, which words it and files it under its error number.
 * NodeWarnings then holds one entry per kind until Take turns them into lines and empties it.
 */
#include "app/node_activity.h"

#include "app/ini_file.h"
#include "quillon/door.h"
#include "quillon/files.h"

namespace quillon {

namespace {

constexpr char padding[] = {0x00, 0x03};  // NUL, and the ETX Synchronet pads its names with
constexpr unsigned char firstPrintable = 0x20;

}  // namespace

// A new field of the struct must be reset here too: the monitor fills the same object for each
// row, so a forgotten one would show the previous node's value.
void NodeActivity::Reset() {
  active = false;
  node.clear();
  statusLetter = 0;
  actionText.clear();
  doorUnmarked = false;
  chatNode.clear();
  userName.clear();
  userInfo.clear();
  hasDoorName = false;
  doorName.clear();
}

std::string RecordText(std::string_view bytes) {
  // The length 2 is given because padding starts with NUL, which would otherwise end the set
  // before ETX.
  std::string text(bytes.substr(0, bytes.find_first_of(std::string_view(padding, 2))));
  for (char& c : text) {
    // Where char is signed, CP437 bytes from 0x80 up are negative and would be blanked without the
    // cast.
    if (static_cast<unsigned char>(c) < firstPrintable) c = ' ';
  }
  return text;
}

std::string FolderOf(const std::string& path) {
  const size_t separator = path.find_last_of("\\/");
  if (separator != std::string::npos) return path.substr(0, separator + 1);
  // A drive without a separator still counts as the folder: "C:chat1.dat" gives "C:".
  return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string();
}

std::string NameOf(const std::string& path) { return path.substr(FolderOf(path).size()); }

bool IsNumberedName(const std::string& name, const std::string& prefix, const std::string& suffix) {
  // Asks for at least one character between the two parts, so "chat.dat" is refused, and keeps the
  // subtraction below from wrapping.
  if (name.size() <= prefix.size() + suffix.size()) return false;
  const std::string digits =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  return SameIgnoringCase(name.substr(0, prefix.size()), prefix) &&
         SameIgnoringCase(name.substr(name.size() - suffix.size()), suffix) &&
         digits.find_first_not_of("0123456789") == std::string::npos;
}

uint16_t ReadFileStart(const std::string& path, uint16_t count, std::string& bytes,
                       uint32_t& length) {
  bytes.clear();
  length = 0;
  uint16_t handle = 0;
  uint16_t error = DosOpen(path, openRead | shareDenyNone, handle);
  if (error != dosOk) return error;
  bytes.resize(count);
  uint16_t done = 0;
  error = DosFileLength(handle, length);
  if (error == dosOk) error = DosRead(handle, bytes.data(), count, done);
  // Cuts the buffer to what was read; done is still 0 when the length query failed, so bytes ends
  // up empty.
  bytes.resize(done);
  DosClose(handle);
  return error;
}

std::string NodeFileProblem(uint16_t error, const std::string& path, int k,
                            const std::string& package, bool& folderTold) {
  if (error == dosOk || error == dosFileNotFound) return {};
  if (error == dosPathNotFound) {
    if (folderTold) return {};
    folderTold = true;
    return package + " folder ( " + FolderOf(path) + " ) is not there, so every node shows as " +
           "inactive";
  }
  return package + " node file ( " + path + " ) cannot be read, so node " + std::to_string(k) +
         " shows as inactive: " + FailureCause();
}

void NodeWarnings::Add(const std::string& kind, const std::string& text) {
  for (Kind& known : kinds) {
    if (known.kind == kind) {
      // Only the first text of a kind is kept: three nodes with one error give the first node's
      // words and a count of 2.
      ++known.moreNodes;
      return;
    }
  }
  kinds.push_back({kind, text});
}

std::vector<std::string> NodeWarnings::Take() {
  std::vector<std::string> lines;
  for (const Kind& known : kinds) {
    std::string line = known.text;
    if (known.moreNodes == 1) line += " (so does 1 more node, for the same reason)";
    if (known.moreNodes > 1) {
      line += " (so do " + std::to_string(known.moreNodes) + " more nodes, for the same reason)";
    }
    lines.push_back(line);
  }
  kinds.clear();
  return lines;
}

void AddNodeFileProblem(NodeWarnings& warnings, uint16_t error, const std::string& path, int k,
                        const std::string& package, bool& folderTold) {
  const std::string problem = NodeFileProblem(error, path, k, package, folderTold);
  // Later nodes of a missing folder give an empty text and are not counted, as the first warning
  // already speaks for every node.
  if (!problem.empty()) warnings.Add("DOS error " + std::to_string(error), problem);
}

}  // namespace quillon
