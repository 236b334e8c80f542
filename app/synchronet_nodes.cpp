#include "app/synchronet_nodes.h"

#include "app/ini_file.h"

namespace quillon {

namespace {

constexpr uint16_t nameRecordLength = 27;
constexpr size_t aliasLength = 25;
constexpr uint16_t userRecordLength = 1000;
constexpr size_t locationField = 10;        // counted from 1
constexpr uint16_t anonymousFlag = 0x0001;  // of misc: the user is anonymous
const std::string anonymousName = "UNKNOWN USER";
const std::string defaultDataFolder = "../data/";
const std::string programSection = "prog:";
constexpr char externalMenuLetter = 'B';  // as at the main menu

// What a code of node.dab makes of the row.
enum class Shows {
  inactive,
  withUser,     // the letter's status text, the user and the user's location
  withoutUser,  // the letter's status text alone
  byAction,     // the action code tells
  program,      // letter D, and the name of the program aux counts
  chat,         // chatting with node aux; aux 0 is the sysop, shown as the letter
};

enum class Field { status, action };

struct NodeCode {
  Field field;
  uint8_t first, last;
  char letter;
  Shows shows;
};

// The status codes, then the action codes of a node in use.
constexpr NodeCode nodeCodes[] = {
    {Field::status, 0, 0, 0, Shows::inactive},       // waiting for a caller
    {Field::status, 1, 2, 'L', Shows::withUser},     // logging on, new user
    {Field::status, 3, 3, 0, Shows::byAction},       // in use
    {Field::status, 4, 4, 0, Shows::inactive},       // in use quietly: as Synchronet's list
    {Field::status, 5, 5, 'O', Shows::withoutUser},  // offline
    {Field::status, 6, 9, 'U', Shows::withoutUser},  // networking, events
    {Field::status, 10, 10, 'G', Shows::withUser},   // logging out
    {Field::action, 0, 0, 'B', Shows::withUser},     // main menu
    {Field::action, 1, 2, 'R', Shows::withUser},     // reading messages, mail
    {Field::action, 3, 3, 'E', Shows::withUser},     // writing mail
    {Field::action, 4, 4, 'B', Shows::withUser},     // reading text files
    {Field::action, 5, 5, 'R', Shows::withUser},     // reading sent mail
    {Field::action, 6, 7, 'E', Shows::withUser},     // posting, writing an auto-message
    {Field::action, 8, 8, 'D', Shows::program},      // external programs: aux 0 the menu
    {Field::action, 9, 9, 'B', Shows::withUser},     // defaults
    {Field::action, 10, 14, 'T', Shows::withUser},   // file transfer
    {Field::action, 15, 15, 'L', Shows::withUser},   // logging on
    {Field::action, 16, 19, 'A', Shows::withUser},   // chat: sysop, multinode, section
    {Field::action, 20, 20, 'U', Shows::withUser},   // sysop activities
    {Field::action, 21, 21, 'T', Shows::withUser},   // QWK transfer
    {Field::action, 22, 22, 'A', Shows::chat},       // private chat
    {Field::action, 23, 23, 'P', Shows::withUser},   // paging
    {Field::action, 24, 24, 'T', Shows::withUser},   // file transfer
    {Field::action, 25, 25, 'B', Shows::withUser},   // custom
};
constexpr NodeCode otherStatus = {Field::status, 0, 0xFF, 'U', Shows::withUser};
// Newer Synchronets know more actions; a node doing one of them is still in use.
constexpr NodeCode otherAction = {Field::action, 0, 0xFF, 'B', Shows::withUser};

const NodeCode& FindCode(Field field, uint8_t value, const NodeCode& other) {
  for (const NodeCode& code : nodeCodes) {
    if (code.field == field && value >= code.first && value <= code.last) return code;
  }
  return other;
}

// Connection codes of a node.dab record; any other is the caller's rate in bit/s.
constexpr struct {
  uint16_t code;
  const char* name;
} connectionNames[] = {
    {0xFFFF, "telnet"}, {0xFFFE, "rlogin"}, {0xFFFD, "ssh"}, {0xFFFC, "raw"}, {0, "local"},
};

std::string ConnectionText(uint16_t connection) {
  for (const auto& known : connectionNames) {
    if (known.code == connection) return known.name;
  }
  return std::to_string(connection);
}

// A record of a per-user file; empty when the user has none.
std::string UserRecord(RecordFile& file, uint16_t user) {
  if (user == 0 || !file.open) return {};
  std::string record(file.recordLength, '\0');
  uint16_t done = 0;
  if (GetRecord(file, user, record.data(), done) != dosOk) return {};
  record.resize(done);
  return record;
}

std::string UserLocation(SynchronetBoard& board, uint16_t user) {
  std::string line = UserRecord(board.users, user);
  line = line.substr(0, line.find_first_of("\r\n"));
  size_t start = 0;
  for (size_t field = 1; field < locationField; ++field) {
    start = line.find('\t', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  return RecordText(std::string_view(line).substr(start, line.find('\t', start) - start));
}

bool IsAbsolute(const std::string& path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
         (path.size() >= 2 && path[1] == ':');
}

std::string WithSeparator(const std::string& folder) {
  if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder;
  return folder + "\\";
}

std::string DataFolder(const std::string& ctrlFolder) {
  std::string data;
  for (const IniSection& section : ReadIniFile(ctrlFolder + "main.ini")) {
    if (SameIgnoringCase(section.name, "dir")) data = IniValue(section, "data");
  }
  if (data.empty()) data = defaultDataFolder;
  return WithSeparator(IsAbsolute(data) ? data : ctrlFolder + data);
}

std::vector<std::string> ProgramNames(const std::string& ctrlFolder) {
  std::vector<std::string> names;
  for (const IniSection& section : ReadIniFile(ctrlFolder + "xtrn.ini")) {
    if (SameIgnoringCase(section.name.substr(0, programSection.size()), programSection)) {
      names.push_back(RecordText(IniValue(section, "name")));
    }
  }
  return names;
}

}  // namespace

void OpenSynchronetBoard(SynchronetBoard& board, const std::string& nodeFilePath) {
  CloseSynchronetBoard(board);
  OpenRecords(board.nodes, nodeFilePath, sizeof(SynchronetNodeRecord), openRead | shareDenyNone);
  const std::string ctrlFolder = FolderOf(nodeFilePath);
  board.programNames = ProgramNames(ctrlFolder);
  const std::string userFolder = DataFolder(ctrlFolder) + "user\\";
  OpenRecords(board.names, userFolder + "name.dat", nameRecordLength, openRead | shareDenyNone);
  OpenRecords(board.users, userFolder + "user.tab", userRecordLength, openRead | shareDenyNone);
}

NodeRead ReadSynchronetNode(SynchronetBoard& board, int k, NodeActivity& activity) {
  activity.Reset();
  if (!board.nodes.open) return NodeRead::done;
  const auto number = uint32_t(k);
  if (LockRecordShared(board.nodes, number) != dosOk) return NodeRead::locked;
  SynchronetNodeRecord record;
  uint16_t done = 0;
  const uint16_t error = GetRecord(board.nodes, number, &record, done);
  UnlockRecord(board.nodes, number);
  if (error != dosOk || done != sizeof record) return NodeRead::done;

  const NodeCode* code = &FindCode(Field::status, record.status, otherStatus);
  if (code->shows == Shows::byAction) {
    code = &FindCode(Field::action, record.action, otherAction);
  }
  if (code->shows == Shows::inactive) return NodeRead::done;
  activity.active = true;
  activity.node = std::to_string(k);
  activity.statusLetter = code->letter;
  const uint16_t aux = LittleEndianWord(record.aux);
  // Synchronet's own words are "at external program menu": choosing one, not in one yet.
  if (code->shows == Shows::program && aux == 0) activity.statusLetter = externalMenuLetter;
  if (code->shows == Shows::chat && aux != 0) activity.chatNode = std::to_string(aux);
  if (code->shows == Shows::program && aux >= 1 && aux <= board.programNames.size()) {
    activity.hasDoorName = true;
    activity.doorName = board.programNames[aux - 1];
  }
  if (code->shows == Shows::withoutUser) return NodeRead::done;
  if ((LittleEndianWord(record.misc) & anonymousFlag) != 0) {
    activity.userName = anonymousName;
    return NodeRead::done;
  }
  const uint16_t user = LittleEndianWord(record.useron);
  const std::string name = UserRecord(board.names, user);
  activity.userName = RecordText(std::string_view(name).substr(0, aliasLength));
  activity.userInfo = UserLocation(board, user);
  if (activity.userInfo.empty()) {
    activity.userInfo = ConnectionText(LittleEndianWord(record.connection));
  }
  return NodeRead::done;
}

void CloseSynchronetBoard(SynchronetBoard& board) {
  CloseRecords(board.nodes);
  CloseRecords(board.names);
  CloseRecords(board.users);
  board.programNames.clear();
}

}  // namespace quillon
