#include "platform/host/config_drive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/temp_folder.h"

namespace quillon {

namespace {

// {root} in a case stands for the test's folder, which holds board/quillon.cfg.
struct ConfigCase {
  const char* tail;
  bool driveC;             // drive C: is the test's folder
  bool inBoard;            // run from the board's folder
  const char* handedTail;  // {root}-free: what the program reads
  const char* newDrive;    // the folder mapped as Z:, below the root; empty for none
};

constexpr ConfigCase configCases[] = {
    {"{root}/board/quillon.cfg LOCAL", false, false, "Z:\\quillon.cfg LOCAL", "board"},
    {"{root}/board/../board/quillon.cfg", false, false, "Z:\\quillon.cfg", "board"},
    // Through the drive that holds its folder, whatever the way there.
    {"{root}/board/quillon.cfg PAUSE", true, false, "C:\\board\\quillon.cfg PAUSE", ""},
    {"  {root}/board/quillon.cfg", true, false, "  C:\\board\\quillon.cfg", ""},
    {"board/quillon.cfg", true, false, "C:\\outside\\board\\quillon.cfg", ""},
    {"../board/quillon.cfg", false, true, "Z:\\quillon.cfg", "board"},
    // A bare name is a file of the current folder only where no drive could hold it.
    {"quillon.cfg LOCAL", false, true, "Z:\\quillon.cfg LOCAL", "board"},
    {"quillon.cfg", true, true, "quillon.cfg", ""},
    {"LOCAL", false, true, "LOCAL", ""},
    {"missing.cfg", false, true, "missing.cfg", ""},
    // DOS paths, and host paths whose folder does not exist as written, stay as written.
    {"C:\\DOOR.CFG", false, false, "C:\\DOOR.CFG", ""},
    {"C:/XTRN/QUILL/QUILLON.CFG", false, false, "C:/XTRN/QUILL/QUILLON.CFG", ""},
    {"\\DOORS\\X.CFG", false, false, "\\DOORS\\X.CFG", ""},
    {"{root}/BOARD/QUILLON.CFG", true, false, "{root}/BOARD/QUILLON.CFG", ""},
    {"{root}/board/", false, false, "{root}/board/", ""},
    {"", false, false, "", ""},
};

std::string WithRoot(std::string text, const std::string& root) {
  for (size_t at; (at = text.find("{root}")) != std::string::npos;) text.replace(at, 6, root);
  return text;
}

class ConfigDriveTest : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigDriveTest, TheFirstWordBecomesTheDosPathOfAHostFile) {
  const ConfigCase& c = GetParam();
  TempFolder folder("quillon-config-drive");
  folder.Write("board/quillon.cfg", "-\r\n");
  const std::string root = std::filesystem::canonical(folder.Path()).string();
  folder.Write("outside/board/quillon.cfg", "-\r\n");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(c.inBoard ? root + "/board" : root + "/outside");

  HostOptions options;
  options.commandTail = WithRoot(c.tail, root);
  if (c.driveC) options.drives.push_back({'C', root});
  HandConfigFile(options);
  std::filesystem::current_path(before);

  EXPECT_EQ(options.commandTail, WithRoot(c.handedTail, root));
  std::vector<DosDrive> expected;
  if (c.driveC) expected.push_back({'C', root});
  if (*c.newDrive) expected.push_back({'Z', root + "/" + c.newDrive});
  ASSERT_EQ(options.drives.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(options.drives[i].letter, expected[i].letter);
    EXPECT_EQ(options.drives[i].hostDir, expected[i].hostDir);
  }
}

INSTANTIATE_TEST_SUITE_P(Host, ConfigDriveTest, ::testing::ValuesIn(configCases));

}  // namespace

}  // namespace quillon
