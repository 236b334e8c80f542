// Files under DOS's sharing rules, their errors as results.
#include "quillon/api/file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/door/door_fixture.h"

namespace quillon {

namespace {

using quillon::Access;
using quillon::File;
using quillon::Sharing;

using ApiFileTest = DoorTest;

// Opens, writes, locks and closes files on the fixture's C: drive and checks that failures come
// back as results with a DOS error code. A Result is tested before its value is taken, or its
// error is read instead. Several File objects on one path play the nodes that share it, so the
// order in which they are opened, moved and closed decides what the next open may do.
TEST_F(ApiFileTest, AMissingFileIsAnErrorThatSaysSo) {
  quillon::Result<File> file = File::Open("C:\\NONE.DAT", Access::read, Sharing::denyNone);
  ASSERT_FALSE(file);
  // DOS error 2 is "file not found".
  EXPECT_EQ(file.GetError().DosCode(), 2);
  EXPECT_FALSE(file.GetError().IsSharingConflict());
  EXPECT_NE(file.GetError().Message().find("C:\\NONE.DAT cannot be opened: "), std::string::npos)
      << file.GetError().Message();
}

TEST_F(ApiFileTest, MadeAppendedAndReadBack) {
  {
    quillon::Result<File> made =
        File::OpenOrCreate("C:\\LINES.DAT", Access::readWrite, Sharing::denyWrite);
    ASSERT_TRUE(made) << made.GetError().Message();
    File file = made.TakeValue();
    ASSERT_TRUE(file.Write("one\r\n"));
    // Back to the start on purpose: Append has to find the end itself, or the x's would overwrite
    // "one".
    ASSERT_TRUE(file.SeekTo(0));
    // 70000 is more than 16 bits can count, so a length cut to 16 bits would show in the checks: 5
    // + 70000 = 70005 bytes.
    ASSERT_TRUE(file.Append(std::string(70000, 'x')));
    ASSERT_EQ(file.Length().Value(), 70005u);
  }  // closed here
  EXPECT_EQ(Content("LINES.DAT"), "one\r\n" + std::string(70000, 'x'));

  File file = File::Open("C:\\LINES.DAT", Access::read, Sharing::denyNone).TakeValue();
  EXPECT_EQ(file.Read(3).Value(), "one");
  // Reading goes on from the position the last read left: 70005 - 3 = 70002 bytes.
  EXPECT_EQ(file.ReadToEnd().Value().size(), 70002u);
  EXPECT_EQ(file.Read(10).Value(), "") << "at the end";
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.IsOpen());
  // DOS error 6 is "invalid handle".
  EXPECT_EQ(file.Read(1).GetError().DosCode(), 6) << "a closed file";
}

TEST_F(ApiFileTest, ASharingConflictIsAnError) {
  Make("LINES.DAT", "");
  File first = File::Open("C:\\LINES.DAT", Access::readWrite, Sharing::denyWrite).TakeValue();
  // The second open asks to deny nothing, yet it fails, because the first one's denyWrite rules
  // out another writer.
  quillon::Result<File> second = File::Open("C:\\LINES.DAT", Access::write, Sharing::denyNone);
  ASSERT_FALSE(second);
  EXPECT_TRUE(second.GetError().IsSharingConflict());
  EXPECT_TRUE(File::Open("C:\\LINES.DAT", Access::read, Sharing::denyNone)) << "reading is allowed";
  File moved = std::move(first);
  // NOLINTNEXTLINE(bugprone-use-after-move): what a moved-from File is, is the point here
  EXPECT_FALSE(first.IsOpen());
  // Assigning an empty File gives up the handle that was moved here; while it stayed open, the
  // write access asked for next would be refused.
  moved = File();  // closes it
  EXPECT_TRUE(File::Open("C:\\LINES.DAT", Access::write, Sharing::denyNone));
}

// Two nodes adding a line at once: each locks the place past the end where lines go before
// it appends, so one waits for the other and both lines are kept.
TEST_F(ApiFileTest, LockedAppendsKeepBothLines) {
  Make("LINES.DAT", "old\r\n");
  constexpr uint32_t appendLock = 0x7FFFFFF0;
  File node1 = File::Open("C:\\LINES.DAT", Access::readWrite, Sharing::denyNone).TakeValue();
  File node2 = File::Open("C:\\LINES.DAT", Access::readWrite, Sharing::denyNone).TakeValue();
  ASSERT_TRUE(node1.Lock(appendLock, 1));
  // Both nodes run in one thread, so a lock that waited would hang here; it has to report the
  // conflict at once.
  quillon::Result<void> busy = node2.Lock(appendLock, 1);
  ASSERT_FALSE(busy);
  EXPECT_TRUE(busy.GetError().IsSharingConflict());
  ASSERT_TRUE(node1.Append("from 1\r\n"));
  ASSERT_TRUE(node1.Unlock(appendLock, 1));
  ASSERT_TRUE(node2.Lock(appendLock, 1));
  // node2 was opened when the file had 5 bytes; its line must go to the present end, after node1's
  // 8, at offset 13.
  ASSERT_TRUE(node2.Append("from 2\r\n"));
  ASSERT_TRUE(node2.Unlock(appendLock, 1));
  EXPECT_FALSE(node2.Unlock(appendLock, 1)) << "no longer locked";
  EXPECT_EQ(Content("LINES.DAT"), "old\r\nfrom 1\r\nfrom 2\r\n");
}

}  // namespace

}  // namespace quillon
