/*
 * Reads WWIV's instance and name files once into memory and turns one node's record at a time into
 * a row of the node table. OpenWwivBoard must come first: it only notes the path and empties the
 * board. The first ReadWwivInstance that isn't turned away by a lock loads both files, and later
 * calls answer from that copy until the board is opened again. A node's loc code picks the letter
 * and whether a user belongs in the row; its flags can then hide it.
 */
#include "app/wwiv_instances.h"

#include <cstring>

#include "quillon/files.h"

namespace quillon {

namespace {

constexpr uint16_t onlineFlag = 0x0001;
constexpr uint16_t invisibleFlag = 0x0004;
const std::string namesFile = "names.lst";

// What a loc code of instance.dat makes of the row.
enum class Shows { inactive, withUser, withoutUser };

struct LocCode {
  uint16_t first, last;
  char letter;
  Shows shows;
};

constexpr LocCode locCodes[] = {
    {0, 0, 'O', Shows::withoutUser},  // down
    {2, 2, 'R', Shows::withUser},     // email
    {3, 3, 'B', Shows::withUser},     // main menu
    {4, 4, 'T', Shows::withUser},     // transfer section
    {5, 5, 'D', Shows::withUser},     // chains (doors)
    {10, 12, 'A', Shows::withUser},   // chat
    {13, 13, 'L', Shows::withUser},   // logon
    {23, 23, 'B', Shows::withUser},   // defaults
    {29, 29, 'R', Shows::withUser},   // messages
    {32, 32, 'R', Shows::withUser},     {39, 39, 'R', Shows::withUser},
    {40, 40, 'L', Shows::withUser},                                      // new user
    {41, 41, 'R', Shows::withUser},     {42, 44, 'T', Shows::withUser},  // file transfer
    {48, 48, 'L', Shows::withUser},                                      // getting the user's name
    {49, 49, 'T', Shows::withUser},     {5000, 5009, 'A', Shows::withUser},  // chat channels
    {65535, 65535, 0, Shows::inactive},                                      // waiting for a caller
};
constexpr LocCode otherLoc = {0, 0xFFFF, 'B', Shows::withUser};

// Ranges include both ends: loc 11 falls in 10 to 12 and gives A, while loc 1 is in no row and
// falls back to otherLoc, letter B with the user.
const LocCode& FindLoc(uint16_t loc) {
  for (const LocCode& code : locCodes) {
    if (loc >= code.first && loc <= code.last) return code;
  }
  return otherLoc;
}

// The whole file, read under a shared whole-file lock that is let go before this returns.
uint16_t ReadWholeFile(const std::string& path, std::string& content) {
  content.clear();
  uint16_t handle = 0;
  uint16_t error = DosOpen(path, openRead | shareDenyNone, handle);
  if (error != dosOk) return error;
  error = DosLockFileShared(handle);
  if (error == dosOk) {
    char block[32768];
    uint16_t done = 0;
    // A successful read of 0 bytes marks the end of the file and leaves error at dosOk; a failed
    // read ends the loop with its code kept for the return.
    while ((error = DosRead(handle, block, sizeof block, done)) == dosOk && done > 0) {
      content.append(block, done);
    }
    DosUnlockFile(handle);
  }
  DosClose(handle);
  return error;
}

template <typename Record>
std::vector<Record> Records(const std::string& content) {
  // The division drops an incomplete record at the end: 250 bytes give two records of 100.
  std::vector<Record> records(content.size() / sizeof(Record));
  if (!records.empty()) {
    std::memcpy(records.data(), content.data(), records.size() * sizeof(Record));
  }
  return records;
}

}  // namespace

void OpenWwivBoard(WwivBoard& board, const std::string& instancePath) {
  board = WwivBoard{};
  board.instancePath = instancePath;
}

NodeRead ReadWwivInstance(WwivBoard& board, int k, NodeActivity& activity) {
  activity.Reset();
  if (!board.read) {
    std::string content;
    // Only a lock violation is passed on, with board.read still false so that the next call tries
    // again. Other errors, such as a file that can't be opened, leave no instances, and every node
    // then reads as inactive.
    if (ReadWholeFile(board.instancePath, content) == dosLockViolation) return NodeRead::locked;
    board.instances = Records<WwivInstanceRecord>(content);
    ReadWholeFile(FolderOf(board.instancePath) + namesFile, content);
    for (const WwivNameEntry& entry : Records<WwivNameEntry>(content)) {
      // The first entry for a user number wins; try_emplace ignores later duplicates.
      board.names.try_emplace(LittleEndianWord(entry.number),
                              RecordText(std::string_view(entry.name, sizeof entry.name)));
    }
    board.read = true;
  }
  // Record 0 counts in the size, so a file of 300 bytes holds nodes 1 and 2 only.
  if (k < 1 || size_t(k) >= board.instances.size()) return NodeRead::done;
  const WwivInstanceRecord& record = board.instances[size_t(k)];
  const LocCode& code = FindLoc(LittleEndianWord(record.loc));
  const bool online = (LittleEndianWord(record.flags) & onlineFlag) != 0;
  // As WWIV's own list: an invisible user's node shows as free.
  const bool invisible = (LittleEndianWord(record.flags) & invisibleFlag) != 0;
  // A withoutUser code such as 0 skips the flag tests, so a node that is down is listed even when
  // not online.
  if (code.shows == Shows::inactive || (code.shows == Shows::withUser && (!online || invisible))) {
    return NodeRead::done;
  }
  activity.active = true;
  activity.node = std::to_string(k);
  activity.statusLetter = code.letter;
  // The number is signed: 0xFFFF becomes -1 and is not looked up.
  const auto user = int16_t(LittleEndianWord(record.user));
  if (code.shows == Shows::withUser && user > 0) {
    const auto name = board.names.find(uint16_t(user));
    if (name != board.names.end()) activity.userName = name->second;
  }
  return NodeRead::done;
}

}  // namespace quillon
