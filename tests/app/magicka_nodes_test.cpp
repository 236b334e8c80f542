// Magicka's nodeinuse.<n> files in the BBS's folder.
#include "app/magicka_nodes.h"

#include <string>
#include <vector>

#include "tests/app/node_files_fixture.h"

namespace quillon {

namespace {

class MagickaBoardTest : public NodeFiles {
 protected:
  void SetUp() override {
    NodeFiles::SetUp();
    nodeMonitorSettings.nodeStatusPath = "C:\\MAGICKA\\NODEINUSE.1";
  }
};

TEST_F(MagickaBoardTest, MissingEmptyAndNamedFiles) {
  const struct {
    const char* content;  // nullptr: no file
    std::string status, user;
  } cases[] = {
      {nullptr, "(Inactive Node)", ""},
      {"", "status L", ""},
      {"apam", "status B", "apam"},
      {"apam\nsecond line", "status B", "apam"},
      {"  spaced  \r\n", "status B", "spaced"},
      {"\x1b[2Jevil\x07", "status B", "[2Jevil"},
      {"Zo\xeb", "status B", "Zo\xeb"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    if (cases[i].content) Make("magicka/nodeinuse." + std::to_string(i + 1), cases[i].content);
  }
  OpenNodeFile();
  ExpectRows(cases);
}

TEST_F(MagickaBoardTest, AFolderThatIsNotThere) {
  MagickaBoard board;
  OpenMagickaBoard(board, "C:\\GONE\\NODEINUSE.1");
  NodeActivity activity;
  for (int k = 1; k <= 3; ++k) ReadMagickaNode(board, k, activity);
  EXPECT_FALSE(activity.active);
  EXPECT_EQ(board.warnings.Take(),
            std::vector<std::string>{
                "Magicka folder ( C:\\GONE\\ ) is not there, so every node shows as inactive"});
  Make("magicka/nodeinuse.2", "apam");
  OpenMagickaBoard(board, "C:\\MAGICKA\\NODEINUSE.1");
  ReadMagickaNode(board, 1, activity);
  EXPECT_TRUE(board.warnings.Empty()) << "a node not in use is no problem";
}

TEST_F(MagickaBoardTest, TheOwnNodeAndNamesOfTheFile) {
  Make("magicka/nodeinuse.3", "sysop");
  callerSession.nodeNumber = 3;
  nodeMonitorSettings.nodeStatusPath = "c:\\magicka\\nodeinuse.12";
  OpenNodeFile();
  EXPECT_EQ(PrintedRow(3), Row(3, "Checking whose online", "sysop (ONLINE)"));
  for (const char* name : {"nodeinuse.1", "NODEINUSE.12"}) {
    EXPECT_TRUE(IsMagickaNodeFile(name)) << name;
  }
  for (const char* name : {"nodeinuse.", "nodeinuse.x", "nodeinuse1", "nodeinuse.1.bak"}) {
    EXPECT_FALSE(IsMagickaNodeFile(name)) << name;
  }
}

}  // namespace

}  // namespace quillon
