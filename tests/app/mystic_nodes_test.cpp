// Mystic's chat<n>.dat files, one per node, as Mystic 1.10 writes them.
#include "app/mystic_nodes.h"

#include <string>
#include <vector>

#include "tests/app/node_files_fixture.h"

namespace quillon {

namespace {

// A Pascal string field: the length byte, the text, then what an earlier value left.
std::string Pascal(const std::string& text, size_t size, const std::string& stale = "") {
  std::string field(1, char(text.size()));
  field += text + stale;
  field.resize(size + 1, '\0');
  return field;
}

struct Chat {
  bool active = true;
  std::string name = "Ada", action = "Reading messages", location = "Leeds";
  bool invisible = false, inChat = false;
  std::string nameStale, actionStale;
};

std::string ChatRecord(const Chat& c) {
  std::string record(1, char(c.active));
  record += Pascal(c.name, 30, c.nameStale);
  record += Pascal(c.action, 40, c.actionStale);
  record += Pascal(c.location, 30);
  record += "F";
  record += char(36);
  record += Pascal("TELNET", 6);
  record += char(c.invisible);
  record += char(1);  // available
  record += char(c.inChat);
  record += char(0);  // room
  return record;
}

class MysticBoardTest : public NodeFiles {
 protected:
  void SetUp() override {
    NodeFiles::SetUp();
    nodeMonitorSettings.nodeStatusPath = "C:\\MYSTIC\\DATA\\CHAT1.DAT";
  }
  void Node(int k, const std::string& content) {
    Make("mystic/data/chat" + std::to_string(k) + ".dat", content);
  }
};

TEST_F(MysticBoardTest, RecordsAsTheTableShowsThem) {
  Chat inChat, invisible, inactive, pipes, longName, stale, control, longAction, noAction;
  inChat.inChat = true;
  invisible.invisible = true;
  inactive.active = false;
  pipes.action = "|09Reading |15mail|23|24|7|";
  longName.name = std::string(26, 'N') + "MORE";
  stale.name = "Bo";
  stale.nameStale = "b Smith the elder";
  stale.action = "Chatting";
  stale.actionStale = " about old times";
  control.name = "Eve\x1b[2J";
  control.location = "\x07here";
  longAction.action = "Downloading a really big file";
  noAction.action = "|07";
  const struct {
    Chat chat;
    std::string status, user;
  } cases[] = {
      {Chat{}, "Reading messages", "Ada (Leeds)"},
      {inChat, "status A", "Ada (Leeds)"},
      {invisible, "(Inactive Node)", ""},
      {inactive, "(Inactive Node)", ""},
      {pipes, "Reading mail|24|7|", "Ada (Leeds)"},
      // A name is cut to the table's 25 characters.
      {longName, "Reading messages", std::string(25, 'N') + " (Leeds)"},
      {stale, "Chatting", "Bo (Leeds)"},
      {control, "Reading messages", "Eve [2J ( here)"},
      // An action keeps a blank before the user's column.
      {longAction, "Downloading a really bi", "Ada (Leeds)"},
      {noAction, "status B", "Ada (Leeds)"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) Node(int(i) + 1, ChatRecord(cases[i].chat));
  OpenNodeFile();
  ExpectRows(cases);
}

TEST_F(MysticBoardTest, MissingEmptyAndWrongSizedFiles) {
  Node(1, "");                                 // between Mystic's truncate and write
  Node(2, ChatRecord(Chat{}).substr(0, 116));  // not Mystic 1.10's layout
  Node(3, ChatRecord(Chat{}) + "x");
  Node(5, ChatRecord(Chat{}));  // node 4 has no file: free
  MysticBoard board;
  OpenMysticBoard(board, "c:\\mystic\\data\\chat7.dat");
  NodeActivity activity;
  for (int k = 1; k <= 4; ++k) {
    ReadMysticNode(board, k, activity);
    EXPECT_FALSE(activity.active) << "node " << k;
  }
  // One warning for both, in the first one's words.
  EXPECT_EQ(
      board.warnings.Take(),
      (std::vector<std::string>{
          "Mystic node file ( c:\\mystic\\data\\chat2.dat ) holds 116 bytes, not the 117 of Mystic "
          "1.10's layout, so node 2 shows as inactive (so does 1 more node, for the same "
          "reason)"}));
  EXPECT_TRUE(board.warnings.Empty());
  ReadMysticNode(board, 5, activity);
  EXPECT_TRUE(activity.active);
  EXPECT_EQ(activity.actionText, "Reading messages");
}

TEST_F(MysticBoardTest, AFolderThatIsNotThereAndAFileThatCannotBeRead) {
  fs::create_directories(root + "/mystic/data/chat2.dat");  // no file a program can read
  MysticBoard board;
  OpenMysticBoard(board, "C:\\MYSTIC\\DATA\\CHAT1.DAT");
  NodeActivity activity;
  ReadMysticNode(board, 1, activity);
  ReadMysticNode(board, 2, activity);
  EXPECT_FALSE(activity.active);
  const std::vector<std::string> unreadable = board.warnings.Take();
  ASSERT_EQ(unreadable.size(), 1u);
  EXPECT_EQ(unreadable[0].rfind("Mystic node file ( C:\\MYSTIC\\DATA\\CHAT2.DAT ) cannot be "
                                "read, so node 2 shows as inactive: ",
                                0),
            0u)
      << unreadable[0];
  OpenMysticBoard(board, "C:\\MYSTIC\\GONE\\CHAT1.DAT");
  for (int k = 1; k <= 3; ++k) ReadMysticNode(board, k, activity);
  EXPECT_EQ(
      board.warnings.Take(),
      std::vector<std::string>{
          "Mystic folder ( C:\\MYSTIC\\GONE\\ ) is not there, so every node shows as inactive"});
}

TEST_F(MysticBoardTest, TheOwnNodeAndNamesOfTheFile) {
  Node(2, ChatRecord(Chat{}));
  callerSession.nodeNumber = 2;
  OpenNodeFile();
  EXPECT_EQ(PrintedRow(2), Row(2, "Checking whose online", "Ada (ONLINE)"));
  for (const char* name : {"chat1.dat", "CHAT12.DAT", "Chat0.Dat"}) {
    EXPECT_TRUE(IsMysticNodeFile(name)) << name;
  }
  for (const char* name : {"chat.dat", "chatx.dat", "chat1.datx", "xchat1.dat", "chat1"}) {
    EXPECT_FALSE(IsMysticNodeFile(name)) << name;
  }
}

TEST(MysticPipeCodes, OnlyColoursZeroToTwentyThreeGo) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"|00|01|09|10|15|16|23", ""},
      {"|24|99|1|A1||", "|24|99|1|A1||"},
      {"a|07b|7c", "ab|7c"},
      {"end|0", "end|0"},
      {"end|", "end|"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithoutPipeCodes(c.text), c.shown) << c.text;
}

}  // namespace

}  // namespace quillon
