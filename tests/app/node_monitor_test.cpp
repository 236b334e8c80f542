// The table's top: a BBS's node list that could not be read at all is said to be so.
#include "app/node_monitor.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "quillon/print.h"
#include "tests/app/node_files_fixture.h"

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

}  // namespace
