#pragma once
// A temporary drive C for a BBS's node files, and the node monitor's rows printed from them.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/node_monitor.h"
#include "tests/output/output_fixture.h"
#include "tests/temp_folder.h"

namespace quillon {

namespace fs = std::filesystem;

class NodeFiles : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    drive.emplace("quillon-nodes");
    root = drive->Path().string();
    nodeMonitorSettings = NodeMonitorSettings{};
    for (char letter = 'A'; letter <= 'X'; ++letter) {
      nodeMonitorSettings.statusTexts[size_t(letter - 'A')] = std::string("status ") + letter;
    }
    callerSession.nodeNumber = 99;
  }
  void TearDown() override {
    CloseNodeFile();
    OutputTest::TearDown();
    drive.reset();
  }

  void Make(const std::string& relative, const std::string& content) {
    drive->Write(relative, content);
  }

  // Node k's row as printed on a cleared caller window, trailing blanks removed.
  static std::string PrintedRow(int k) {
    int16_t status;
    ClearWindow(CallerWindow, status);
    PrintNodeRow(k);
    std::string text = RowText(1);
    return text.erase(text.find_last_not_of(' ') + 1);
  }

  // The table's top as printed on a cleared caller window: its rows up to the heading's.
  static std::vector<std::string> PrintedTop() {
    int16_t status;
    ClearWindow(CallerWindow, status);
    PrintTableTop();
    std::vector<std::string> rows;
    for (int row = 1; row <= 3; ++row) {
      std::string text = RowText(row);
      text.erase(text.find_last_not_of(' ') + 1);
      rows.push_back(text);
      if (text == tableHeading) break;
    }
    return rows;
  }

  // A row as the table lays it out: the node at column 3, status at 7, user at 31.
  static std::string Row(int k, const std::string& status, const std::string& user = "") {
    std::string row = "  " + std::to_string(k);
    row.resize(6, ' ');
    row += status;
    if (!user.empty()) {
      if (row.size() < 30) row.resize(30, ' ');
      row += user;
    }
    return row;
  }

  // Node k's row for the k-th case (from 1), each case with its `status` and `user`.
  template <typename Cases>
  static void ExpectRows(const Cases& cases) {
    int k = 0;
    for (const auto& c : cases) {
      ++k;
      SCOPED_TRACE("node " + std::to_string(k));
      EXPECT_EQ(PrintedRow(k), Row(k, c.status, c.user));
    }
  }

  std::optional<TempDosDrive> drive;
  std::string root;  // the drive's host folder
};

}  // namespace quillon
