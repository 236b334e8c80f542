// The table's top: a BBS's node list that could not be read at all is said to be so; the node
// status file a board has not made yet.
#include "app/node_monitor.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <string>
#include <vector>

#include "quillon/files.h"
#include "quillon/print.h"
#include "tests/app/node_files_fixture.h"

namespace quillon {

namespace {

using Top = std::vector<std::string>;

class TableTopTest : public NodeFiles {
 protected:
  void SetUp() override {
    NodeFiles::SetUp();
    doorConfig.boardName = "Tesseravane";
  }
};

const std::string unread = "Who is on line could not be read just now.";

TEST_F(TableTopTest, ANodeListThatCouldNotBeReadIsSaidToBe) {
  const struct {
    const char* name;
    std::string nodeFile;
    std::vector<std::string> files;  // made on drive C before the table
    bool unreadable;
  } cases[] = {
      {"Synchronet's node.dab", "C:\\SBBS\\CTRL\\NODE.DAB", {"sbbs/ctrl/node.dab"}, false},
      {"no node.dab", "C:\\SBBS\\CTRL\\NODE.DAB", {"sbbs/ctrl/main.ini"}, true},
      {"WWIV's instance.dat", "C:\\WWIV\\DATA\\INSTANCE.DAT", {"wwiv/data/instance.dat"}, false},
      {"no instance.dat", "C:\\WWIV\\DATA\\INSTANCE.DAT", {}, true},
      // Mystic's and Magicka's files are there only for the nodes in use.
      {"Mystic's folder, no node in use", "C:\\MYSTIC\\DATA\\CHAT1.DAT", {"mystic/data/x"}, false},
      {"no Mystic folder", "C:\\MYSTIC\\DATA\\CHAT1.DAT", {}, true},
      {"Magicka's folder, no node in use", "C:\\MAGICKA\\NODEINUSE.1", {"magicka/x"}, false},
      {"no Magicka folder", "C:\\MAGICKA\\NODEINUSE.1", {}, true},
      // A board that has not run yet has no node status file: every node is free.
      {"no node status file", "C:\\BBS\\NODES.DAT", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    for (const std::string& file : c.files) Make(file, "");
    nodeMonitorSettings.nodeStatusPath = c.nodeFile;
    OpenNodeFile();
    Top top = PrintedTop();
    ASSERT_FALSE(top.empty());
    EXPECT_THAT(top.front(), testing::EndsWith("Who's on Tesseravane"));
    top.erase(top.begin());
    const Top below = c.unreadable ? Top{unread, tableHeading} : Top{tableHeading};
    EXPECT_EQ(top, below);
    if (c.unreadable) {
      EXPECT_EQ(Cell(2, 1).attribute & 0x0F, lightRed);
    }
    CloseNodeFile();
  }
}

// Opened as the other nodes' BBS opens it, for reading and writing and made when missing; a
// new, empty file has every node inactive. A check, on write-protected disks, only reads.
TEST_F(TableTopTest, ANodeStatusFileIsMadeWhenMissing) {
  const std::string active =
      "R  1ALICE" + std::string(20, ' ') + "Springfield" + std::string(13, ' ');
  const struct {
    const char* name;
    bool there, check, writeProtected;
    bool made;
    std::string row1;
  } cases[] = {
      {"a run, no file", false, false, false, true, Row(1, "(Inactive Node)")},
      {"a check, no file", false, true, true, false, Row(1, "(Inactive Node)")},
      {"a run, a file", true, false, false, true, Row(1, "status R", "ALICE (Springfield)")},
      {"a check, a file", true, true, true, true, Row(1, "status R", "ALICE (Springfield)")},
      // A file the door may only read is read all the same.
      {"a run, write-protected", true, false, true, true,
       Row(1, "status R", "ALICE (Springfield)")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    if (c.there) Make("pcb/nodes.dat", active);
    else std::filesystem::create_directories(root + "/pcb");
    doorConfig.checkOnly = c.check;
    SetDisksWriteProtected(c.writeProtected);
    nodeMonitorSettings.nodeStatusPath = "C:\\PCB\\NODES.DAT";
    OpenNodeFile();
    const Top top = PrintedTop();
    EXPECT_EQ(top.size(), 2u) << "no word of a list not read";
    EXPECT_EQ(PrintedRow(1), c.row1);
    EXPECT_EQ(PrintedRow(2), Row(2, "(Inactive Node)"));
    CloseNodeFile();
    SetDisksWriteProtected(false);
    // DOS makes the name in capitals.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(root + "/pcb")) {
      files.push_back(entry.path().filename().string() + " " + std::to_string(entry.file_size()));
    }
    const std::string made =
        (c.there ? "nodes.dat " : "NODES.DAT ") + std::to_string(c.there ? active.size() : 0);
    EXPECT_EQ(files, c.made ? std::vector<std::string>{made} : std::vector<std::string>{});
  }
}

}  // namespace

}  // namespace quillon
