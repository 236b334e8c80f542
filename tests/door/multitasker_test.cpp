/*
 * Tests what the door asks of the DOS machine around it: whether DESQview and SHARE are there, the
 * sharing retry settings, and whether a file can be opened. FileExists gets the closest look,
 * since it must answer false for a bad drive without a critical error reaching the program's own
 * handler.
 */
#include <filesystem>

#include "door/desqview.h"
#include "door/file_exists.h"
#include "door/file_sharing.h"
#include "door_fixture.h"

namespace quillon {

namespace {

using Multitasker = DoorTest;

int criticalErrors = 0;
void CountingHandler(Registers&) { ++criticalErrors; }

TEST_F(Multitasker, NoDesqviewButShare) {
  EXPECT_EQ(DesqviewVersion(), 0);
  EXPECT_EQ(DesqviewVideoBuffer(), 0);
  EXPECT_TRUE(ShareLoaded());
}

TEST_F(Multitasker, SharingRetriesReachDos) {
  SetSharingRetries(5, 2);
  uint16_t retries, delay;
  GetSharingRetries(retries, delay);
  EXPECT_EQ(retries, 5);
  EXPECT_EQ(delay, 2);
}

TEST_F(Multitasker, FileExistsOnlyForAFileThatOpens) {
  Make("Door.Cfg", "x\r\n");
  std::filesystem::create_directory(root + "/SUB");
  EXPECT_TRUE(FileExists("C:\\DOOR.CFG"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("C:\\MISSING.CFG"));
  EXPECT_FALSE(FileExists("C:\\SUB"));
  EXPECT_FALSE(FileExists("Q:\\NODRIVE.CFG"));
}

TEST_F(Multitasker, FileExistsPutsTheCriticalErrorHandlerBack) {
  // The handler only counts, so a count of 0 shows that neither failed open reached it.
  DosSetVector(criticalErrorInterrupt, CountingHandler);
  FileExists("Q:\\NODRIVE.CFG");
  FileExists("C:\\MISSING.CFG");
  EXPECT_EQ(DosGetVector(criticalErrorInterrupt), CountingHandler);
  EXPECT_EQ(criticalErrors, 0);
}

TEST_F(Multitasker, FileExistsTestsTheWholeOfALongPath) {
  const std::string dir(90, 'D');
  std::filesystem::create_directory(root + "/" + dir);
  Make(dir + "/F", "");
  const std::string path = "C:\\" + dir + "\\F";
  ASSERT_GT(path.size(), 79u);
  EXPECT_TRUE(FileExists(path));
  // The path is 95 characters long; its first 79 end inside the folder's name and so name nothing.
  EXPECT_FALSE(FileExists(path.substr(0, 79)));
}

}  // namespace

}  // namespace quillon
