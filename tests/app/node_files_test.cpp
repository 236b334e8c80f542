// The node monitor's rows from the node files of Synchronet and WWIV boards, made in a
// temporary drive C and read as the BBSes lay them out.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/synchronet_nodes.h"
#include "app/wwiv_instances.h"
#include "door/file_sharing.h"
#include "platform/dos/dos_kernel.h"
#include "tests/app/node_files_fixture.h"

namespace quillon {

namespace {

// Stores the value low byte first, as both boards' records hold their numbers: 28800 (0x7080)
// becomes 80 70. The string must already reach offset + 1, since indexing doesn't lengthen it.
void Put16(std::string& record, size_t offset, uint16_t value) {
  record[offset] = char(value & 0xFF);
  record[offset + 1] = char(value >> 8);
}

// A node.dab record.
std::string SbbsNode(uint8_t status, uint8_t action = 0, uint16_t user = 1,
                     uint16_t connection = 0xFFFF, uint16_t aux = 0, uint16_t misc = 0) {
  // The 15 bytes start as zeros, so byte 1 and bytes 11 to 14 stay zero. OtherBbsRecordLock and
  // the partial writes below count on the same length.
  std::string record(15, '\0');
  record[0] = char(status);
  record[2] = char(action);
  Put16(record, 3, user);
  Put16(record, 5, connection);
  // The parameters take aux before misc, but the record holds misc at 7 and aux at 9.
  Put16(record, 7, misc);
  Put16(record, 9, aux);
  return record;
}

// A name.dat record: the alias padded with ETX, then CR LF.
std::string SbbsName(const std::string& alias) {
  // Makes 27 bytes: ALICE takes 5, then come 20 ETX and CR LF. An alias of 25 gets no padding; a
  // longer one would wrap the unsigned count and make the string constructor throw.
  return alias + std::string(25 - alias.size(), '\3') + "\r\n";
}

// A user.tab record: a tab-separated line padded to 1000 bytes.
std::string SbbsUser(const std::string& alias, const std::string& location) {
  std::string line =
      alias + "\tReal Name\t\t\t10.0.0.1\thost\t\t\tStreet 1\t" + location + "\t12345\t\r\n";
  return line + std::string(1000 - line.size(), '\3');
}

// An instance.dat record.
std::string WwivInstance(int16_t user, uint16_t flags, uint16_t loc) {
  // A record's position is its node number, so node k lies at k * 100 and record 0 belongs to no
  // node.
  std::string record(100, '\0');
  // The cast keeps the bit pattern of a negative user: -7 is stored as 0xFFF9.
  Put16(record, 2, uint16_t(user));
  Put16(record, 4, flags);
  Put16(record, 6, loc);
  return record;
}

std::string WwivName(const std::string& name, uint16_t number) {
  // The name is filled with zeros to 31 bytes. The two blanks only make room for the number that
  // Put16 writes over them, for 33 bytes in all.
  std::string entry = name + std::string(31 - name.size(), '\0') + "  ";
  Put16(entry, 31, number);
  return entry;
}

// Single bits of the flags word, so the cases can combine them: online | invisible is 5, and
// 0xFFFB sets all bits except invisible.
constexpr uint16_t online = 1, invisible = 4;

// Another node's BBS at work on a file the door reads: it finishes at the door's first wait
// before a retry, so the door meets its lock once and finds the file whole at the retry.
std::function<void()> bbsAtWork;

void FinishBbsWork() {
  SetBeforeSharingRetryHook(nullptr);
  std::exchange(bbsAtWork, nullptr)();
}

void FinishAtFirstRetry(std::function<void()> work) {
  bbsAtWork = std::move(work);
  SetBeforeSharingRetryHook(FinishBbsWork);
}

// Whether the BBS finished at a retry; the hook is gone either way.
bool FinishedAtRetry() {
  SetBeforeSharingRetryHook(nullptr);
  return !std::exchange(bbsAtWork, nullptr);
}

// Another node's BBS, with node.dab open on a descriptor of its own and a lock of one record.
class OtherBbsRecordLock {
 public:
  OtherBbsRecordLock(const std::string& hostFile, int record) : fd(open(hostFile.c_str(), O_RDWR)) {
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t{record - 1} * 15;
    lock.l_len = 15;
  }
  ~OtherBbsRecordLock() { close(fd); }
  OtherBbsRecordLock(const OtherBbsRecordLock&) = delete;
  OtherBbsRecordLock& operator=(const OtherBbsRecordLock&) = delete;
  bool Set(short type) {
    lock.l_type = type;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
  }

  // Public because the tests write the record's bytes through this same descriptor while its lock
  // is held.
  const int fd;

 private:
  // Zeroed as a whole because l_pid must be 0 for the F_OFD commands.
  struct flock lock {};
};

// A Synchronet board as it is laid out on disk: ctrl/ beside data/.
class SynchronetBoardTest : public NodeFiles {
 protected:
  void SetUp() override {
    NodeFiles::SetUp();
    // Programs are numbered from 1 in file order, counting the [prog:] sections alone: LORD is 1
    // and TW2002 is 2, although a [sec:] and a [hotkey:] section with names stand among them. The
    // last section checks that upper case and blanks around the name make no difference.
    Make("sbbs/ctrl/xtrn.ini",
         "; external programs\r\n"
         "[sec:GAMES]\r\nname = Games\r\n"
         "[prog:LORD]\r\nname = Legend of the Red Dragon\r\nsection = 0\r\n"
         "[hotkey:x]\r\nname = not a program\r\n"
         "[PROG:TW2002]\r\n  Name=Trade Wars 2002  \r\n");
    // name.dat holds three users and user.tab just two, so CAROL has a name but no location. Bob's
    // location is there but empty.
    Make("sbbs/data/user/name.dat", SbbsName("ALICE") + SbbsName("Bob") + SbbsName("CAROL"));
    Make("sbbs/data/user/user.tab", SbbsUser("ALICE", "Springfield") + SbbsUser("Bob", ""));
    // The path is in DOS upper case while the files were made in lower case. Each test still has
    // to write node.dab and then call OpenNodeFile.
    nodeMonitorSettings.nodeStatusPath = "C:\\SBBS\\CTRL\\NODE.DAB";
  }
};

// The node monitor reads every row into one record: what a busy node left must not show on
// the next.
TEST(NodeActivityTest, ResetLeavesNothingOfTheLastNode) {
  NodeActivity activity{true,
                        "12",
                        'D',
                        "Reading mail",
                        true,
                        "3",
                        "A CALLER OF TWENTY-FIVE",
                        "SOMEWHERE FAR AWAY TOWN",
                        true,
                        "A DOOR NAMED AT LENGTH"};
  activity.Reset();
  EXPECT_EQ(activity, NodeActivity{});
}

TEST_F(SynchronetBoardTest, EveryStatusAndActionCode) {
  struct Case {
    std::string record;
    std::string status, user;
  };
  const std::string alice = "ALICE (Springfield)";
  const std::vector<Case> cases = {
      {SbbsNode(0), "(Inactive Node)", ""},
      {SbbsNode(1), "status L", alice},
      {SbbsNode(2), "status L", alice},
      {SbbsNode(5), "status O", ""},
      {SbbsNode(6), "status U", ""},
      {SbbsNode(7), "status U", ""},
      {SbbsNode(8), "status U", ""},
      {SbbsNode(9), "status U", ""},
      {SbbsNode(10), "status G", alice},
      {SbbsNode(11), "status U", alice},
      {SbbsNode(200), "status U", alice},
      {SbbsNode(3, 0), "status B", alice},
      {SbbsNode(3, 1), "status R", alice},
      {SbbsNode(3, 2), "status R", alice},
      {SbbsNode(3, 3), "status E", alice},
      {SbbsNode(3, 4), "status B", alice},
      {SbbsNode(3, 5), "status R", alice},
      {SbbsNode(3, 6), "status E", alice},
      {SbbsNode(3, 7), "status E", alice},
      {SbbsNode(3, 8, 1, 0xFFFF, 1), "status D", "ALICE - Legend of the Red Dragon"},
      {SbbsNode(3, 8, 1, 0xFFFF, 2), "status D", "ALICE - Trade Wars 2002"},
      {SbbsNode(3, 8, 1, 0xFFFF, 3), "status D", alice},  // no third program
      {SbbsNode(3, 8, 1, 0xFFFF, 0), "status B", alice},  // at the external program menu
      {SbbsNode(3, 9), "status B", alice},
      {SbbsNode(3, 10), "status T", alice},
      {SbbsNode(3, 11), "status T", alice},
      {SbbsNode(3, 12), "status T", alice},
      {SbbsNode(3, 13), "status T", alice},
      {SbbsNode(3, 14), "status T", alice},
      {SbbsNode(3, 15), "status L", alice},
      {SbbsNode(3, 16), "status A", alice},
      {SbbsNode(3, 17), "status A", alice},
      {SbbsNode(3, 18), "status A", alice},
      {SbbsNode(3, 19), "status A", alice},
      {SbbsNode(3, 20), "status U", alice},
      {SbbsNode(3, 21), "status T", alice},
      {SbbsNode(3, 22, 1, 0xFFFF, 7), "Chatting with node 7", alice},
      {SbbsNode(3, 22, 1, 0xFFFF, 0), "status A", alice},  // with the sysop
      {SbbsNode(3, 23), "status P", alice},
      {SbbsNode(3, 24), "status T", alice},
      {SbbsNode(3, 25), "status B", alice},
      {SbbsNode(3, 26), "status B", alice},
  };
  std::string nodes;
  for (const Case& c : cases) nodes += c.record;
  Make("sbbs/ctrl/node.dab", nodes);
  OpenNodeFile();
  ExpectRows(cases);
}

// Users who asked not to be seen, as Synchronet's own list shows them: a node in use quietly
// is free, an anonymous user has no name (and no location) but the node's doing shows.
TEST_F(SynchronetBoardTest, QuietNodesAndAnonymousUsers) {
  // The two masks are complements, so the last case shows that no other bit hides the name.
  constexpr uint16_t anonymous = 0x0001, otherFlags = 0xFFFE;
  const struct {
    std::string record;
    std::string status, user;
  } cases[] = {
      {SbbsNode(4, 1), "(Inactive Node)", ""},
      {SbbsNode(4, 8, 1, 0xFFFF, 1), "(Inactive Node)", ""},
      {SbbsNode(4, 0, 1, 0xFFFF, 0, anonymous), "(Inactive Node)", ""},
      {SbbsNode(3, 1, 1, 0xFFFF, 0, anonymous), "status R", "UNKNOWN USER"},
      {SbbsNode(3, 8, 1, 0xFFFF, 2, anonymous), "status D", "UNKNOWN USER - Trade Wars 2002"},
      {SbbsNode(1, 0, 1, 0xFFFF, 0, anonymous), "status L", "UNKNOWN USER"},
      {SbbsNode(5, 0, 1, 0xFFFF, 0, anonymous), "status O", ""},
      {SbbsNode(3, 1, 1, 0xFFFF, 0, otherFlags), "status R", "ALICE (Springfield)"},
  };
  std::string nodes;
  for (const auto& c : cases) nodes += c.record;
  Make("sbbs/ctrl/node.dab", nodes);
  OpenNodeFile();
  ExpectRows(cases);
}

TEST_F(SynchronetBoardTest, UserNamesAndLocationsOrTheConnection) {
  struct Case {
    uint16_t user, connection;
    std::string shown;
  };
  const Case cases[] = {
      {1, 0xFFFF, "ALICE (Springfield)"},
      {2, 0xFFFF, "Bob (telnet)"},    // an empty location
      {3, 0xFFFE, "CAROL (rlogin)"},  // beyond user.tab
      {3, 0xFFFD, "CAROL (ssh)"},
      {3, 0xFFFC, "CAROL (raw)"},
      {3, 0, "CAROL (local)"},
      {3, 28800, "CAROL (28800)"},
      {4, 0xFFFF, " (telnet)"},  // beyond name.dat: no name
      {0, 0, " (local)"},
  };
  std::string nodes;
  for (const Case& c : cases) nodes += SbbsNode(3, 0, c.user, c.connection);
  Make("sbbs/ctrl/node.dab", nodes);
  OpenNodeFile();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const int k = int(i) + 1;
    SCOPED_TRACE("user " + std::to_string(cases[i].user));
    EXPECT_EQ(PrintedRow(k), Row(k, "status B", cases[i].shown));
  }
}

TEST_F(SynchronetBoardTest, TheOwnNodeOddBytesAndShortFiles) {
  // Replaces the names from SetUp. The second alias fills all 25 bytes, so no ETX ends it and the
  // field's width has to.
  Make("sbbs/data/user/name.dat", SbbsName("J\x81RGEN\x1b[2J") + SbbsName(std::string(25, 'N')));
  // The first 24 characters of this location end with the blank after "from"; the row expected
  // below has no blank before the closing parenthesis.
  Make("sbbs/data/user/user.tab", SbbsUser("x", "Z\xfcrich, a long way from here"));
  // The fourth record lacks its last byte, so node 4 must read as inactive rather than from a
  // partial record.
  Make("sbbs/ctrl/node.dab", SbbsNode(3, 8, 1, 0xFFFF, 1) + SbbsNode(3, 0, 2, 0) +
                                 SbbsNode(3, 0, 1) + SbbsNode(3, 0, 1).substr(0, 14));
  // Node 1 becomes the caller's own, so its row shows the checking text and ONLINE although its
  // record says it runs program 1. The fixture's 99 keeps the other tests clear of this.
  callerSession.nodeNumber = 1;
  nodeMonitorSettings.nodeStatusPath = "c:\\sbbs\\ctrl\\Node.Dab";
  OpenNodeFile();
  EXPECT_EQ(PrintedRow(1), Row(1, "Checking whose online", "J\x81RGEN [2J (ONLINE)"));
  EXPECT_EQ(PrintedRow(2), Row(2, "status B", std::string(25, 'N') + " (local)"));
  // Bytes that are no text show as their CP437 characters, control bytes as blanks; a
  // location is cut to the 24 characters a node status record holds.
  EXPECT_EQ(PrintedRow(3), Row(3, "status B", "J\x81RGEN [2J (Z\xfcrich, a long way from)"));
  EXPECT_EQ(PrintedRow(4), Row(4, "(Inactive Node)")) << "a short record";
  EXPECT_EQ(PrintedRow(5), Row(5, "(Inactive Node)")) << "beyond the file";
  // Opening again with a path that leads nowhere must also forget the board opened before, or node
  // 1 would keep its old row.
  nodeMonitorSettings.nodeStatusPath = "C:\\SBBS\\CTRL\\GONE\\NODE.DAB";
  OpenNodeFile();
  EXPECT_EQ(PrintedRow(1), Row(1, "(Inactive Node)")) << "no node file";
}

TEST_F(SynchronetBoardTest, TheDataFolderThatMainIniNames) {
  // There is no user.tab in this folder, so DORA shows her connection. That tells the two data
  // folders apart as surely as the name does.
  Make("bbs/users/user/name.dat", SbbsName("DORA"));
  const struct {
    // A relative path counts from the ctrl folder: sbbs/ctrl plus ../../bbs/users gives bbs/users.
    // Section and key match in either case, and a closing backslash is accepted. Without a data
    // line under [dir], sbbs/data is used.
    std::string mainIni;
    std::string shown;
  } cases[] = {
      {"[dir]\r\nctrl = ../ctrl/\r\ndata = ../../bbs/users\r\n", "DORA (telnet)"},
      {"[DIR]\r\nDATA=C:\\BBS\\USERS\\\r\n", "DORA (telnet)"},
      {"[node]\r\ndata = ../../bbs/users\r\n", "ALICE (Springfield)"},  // not [dir]
      {"[dir]\r\nexec = ../exec/\r\n", "ALICE (Springfield)"},
  };
  Make("sbbs/ctrl/node.dab", SbbsNode(3, 0, 1));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mainIni);
    Make("sbbs/ctrl/main.ini", c.mainIni);
    // The board is opened afresh for each case, after main.ini was replaced, so no row can come
    // from the folder of the case before.
    OpenNodeFile();
    EXPECT_EQ(PrintedRow(1), Row(1, "status B", c.shown));
  }
}

// Another node's BBS rewrites record 2 under its write lock: the row shows the record whole.
TEST_F(SynchronetBoardTest, ARecordRewrittenWhileItIsRead) {
  Make("sbbs/ctrl/node.dab", SbbsNode(3, 0, 1) + SbbsNode(3, 1, 1) + SbbsNode(3, 0, 1));
  OtherBbsRecordLock bbs(root + "/sbbs/ctrl/node.dab", 2);
  ASSERT_TRUE(bbs.Set(F_WRLCK));
  const std::string next = SbbsNode(3, 23, 2, 0);
  ASSERT_EQ(pwrite(bbs.fd, next.data(), 3, 15), 3);  // the status and action so far
  OpenNodeFile();

  FinishAtFirstRetry([&] {
    if (pwrite(bbs.fd, next.data() + 3, 12, 18) == 12) bbs.Set(F_UNLCK);
  });
  SetSharingRetries(1, 1);
  EXPECT_EQ(PrintedRow(2), Row(2, "status P", "Bob (local)"));
  EXPECT_TRUE(FinishedAtRetry());
  EXPECT_EQ(PrintedRow(1), Row(1, "status B", "ALICE (Springfield)"));
}

TEST_F(SynchronetBoardTest, ARecordLockedBeyondTheRetries) {
  Make("sbbs/ctrl/node.dab", SbbsNode(3, 0, 1) + SbbsNode(3, 1, 1));
  OtherBbsRecordLock bbs(root + "/sbbs/ctrl/node.dab", 2);
  ASSERT_TRUE(bbs.Set(F_WRLCK));
  SetSharingRetries(1, 1);
  // The board is read directly here, because NodeRead tells a locked record from one that was
  // read.
  SynchronetBoard board;
  OpenSynchronetBoard(board, "C:\\SBBS\\CTRL\\NODE.DAB");
  NodeActivity activity;
  // Record 1 can be read while record 2 is locked, so the reader locks no more than the record it
  // wants.
  EXPECT_EQ(ReadSynchronetNode(board, 1, activity), NodeRead::done);
  EXPECT_EQ(ReadSynchronetNode(board, 2, activity), NodeRead::locked);
  // Turns the write lock already held into a shared one, which leaves room for the reader's own.
  ASSERT_TRUE(bbs.Set(F_RDLCK));  // now the BBS only reads the record
  EXPECT_EQ(ReadSynchronetNode(board, 2, activity), NodeRead::done) << "readers share";
  EXPECT_EQ(activity.statusLetter, 'R');
  CloseSynchronetBoard(board);
}

// A WWIV board: data/instance.dat and data/names.lst.
class WwivBoardTest : public NodeFiles {
 protected:
  void SetUp() override {
    NodeFiles::SetUp();
    // Users are found by the number in the entry, not by its place: DAVE is the second entry but
    // user 7. The 20 bytes at the end are less than a 33-byte entry and must not be taken for a
    // name.
    Make("wwiv/data/names.lst", WwivName("SYSOP", 1) + WwivName("DAVE", 7) +
                                    WwivName("\xc4LF \x07RIK", 12) + std::string(20, 'x'));
    nodeMonitorSettings.nodeStatusPath = "C:\\WWIV\\DATA\\INSTANCE.DAT";
  }
};

TEST_F(WwivBoardTest, EveryLocCode) {
  struct Case {
    int16_t user;
    uint16_t flags, loc;
    std::string status, shown;
  };
  // Loc 0 prints "status O" whatever the flags, and 65535 is inactive even with online set.
  // Otherwise a node must be online and not invisible to show. The codes 5000 and 5009 give A
  // while 5010 falls to B, as do the other unlisted codes. A user number with no entry leaves the
  // name empty but keeps the status.
  const std::vector<Case> cases = {
      {7, online, 0, "status O", ""},  // down
      {7, 0, 0, "status O", ""},
      {7, online, 65535, "(Inactive Node)", ""},
      {7, 0, 3, "(Inactive Node)", ""},  // not on line
      {7, online, 13, "status L", "DAVE"},
      {7, online, 40, "status L", "DAVE"},
      {7, online, 48, "status L", "DAVE"},
      {7, online, 3, "status B", "DAVE"},
      {7, online, 23, "status B", "DAVE"},
      {7, online, 2, "status R", "DAVE"},
      {7, online, 29, "status R", "DAVE"},
      {7, online, 32, "status R", "DAVE"},
      {7, online, 39, "status R", "DAVE"},
      {7, online, 41, "status R", "DAVE"},
      {7, online, 5, "status D", "DAVE"},
      {7, online, 4, "status T", "DAVE"},
      {7, online, 42, "status T", "DAVE"},
      {7, online, 43, "status T", "DAVE"},
      {7, online, 44, "status T", "DAVE"},
      {7, online, 49, "status T", "DAVE"},
      {7, online, 10, "status A", "DAVE"},
      {7, online, 11, "status A", "DAVE"},
      {7, online, 12, "status A", "DAVE"},
      {7, online, 5000, "status A", "DAVE"},
      {7, online, 5009, "status A", "DAVE"},
      {7, online, 1, "status B", "DAVE"},  // any other code
      {7, online, 5010, "status B", "DAVE"},
      {7, 0x0003, 9999, "status B", "DAVE"},
      {7, online | invisible, 3, "(Inactive Node)", ""},  // as WWIV's own list
      {7, online | invisible, 5, "(Inactive Node)", ""},
      {7, invisible, 0, "status O", ""},
      {7, 0xFFFB, 3, "status B", "DAVE"},  // every flag but invisible
      {1, online, 3, "status B", "SYSOP"},
      {12, online, 3, "status B", "\xc4LF  RIK"},
      {99, online, 3, "status B", ""},  // beyond names.lst
      {0, online, 3, "status B", ""},
      {-7, online, 3, "status B", ""},
  };
  std::string instances = WwivInstance(7, online, 3);  // record 0: no node's
  for (const Case& c : cases) instances += WwivInstance(c.user, c.flags, c.loc);
  // The last record is one byte short, which must make its node inactive.
  Make("wwiv/data/instance.dat", instances + WwivInstance(7, online, 3).substr(0, 99));
  OpenNodeFile();
  for (size_t i = 0; i < cases.size(); ++i) {
    const int k = int(i) + 1;
    SCOPED_TRACE("node " + std::to_string(k));
    EXPECT_EQ(PrintedRow(k), Row(k, cases[i].status, cases[i].shown));
  }
  const int shortRecord = int(cases.size()) + 1;
  EXPECT_EQ(PrintedRow(shortRecord), Row(shortRecord, "(Inactive Node)"));
}

TEST_F(WwivBoardTest, TheOwnNodeAndMissingFiles) {
  Make("wwiv/data/instance.dat",
       WwivInstance(0, 0, 65535) + WwivInstance(7, online, 5) + WwivInstance(7, online, 5));
  callerSession.nodeNumber = 2;
  nodeMonitorSettings.nodeStatusPath = "c:\\wwiv\\data\\instance.dat";
  OpenNodeFile();
  EXPECT_EQ(PrintedRow(1), Row(1, "status D", "DAVE"));
  EXPECT_EQ(PrintedRow(2), Row(2, "Checking whose online", "DAVE (ONLINE)"));
  fs::remove(root + "/wwiv/data/names.lst");
  OpenNodeFile();
  EXPECT_EQ(PrintedRow(1), Row(1, "status D"));
  nodeMonitorSettings.nodeStatusPath = "C:\\WWIV\\GONE\\INSTANCE.DAT";
  OpenNodeFile();
  EXPECT_EQ(PrintedRow(1), Row(1, "(Inactive Node)"));
}

// WWIV holds its whole-file lock while it rewrites the file: the door waits it out, as the
// sharing retries say, and lets go of its own before the rows are printed.
TEST_F(WwivBoardTest, TheWholeFileIsReadUnderASharedLock) {
  Make("wwiv/data/instance.dat", WwivInstance(0, 0, 0) + WwivInstance(7, online, 3));
  const std::string hostFile = root + "/wwiv/data/instance.dat";
  const int bbs = open(hostFile.c_str(), O_RDWR);
  ASSERT_EQ(flock(bbs, LOCK_EX | LOCK_NB), 0);
  SetSharingRetries(1, 1);
  WwivBoard board;
  OpenWwivBoard(board, nodeMonitorSettings.nodeStatusPath);
  NodeActivity activity;
  EXPECT_EQ(ReadWwivInstance(board, 1, activity), NodeRead::locked);

  const std::string next = WwivInstance(1, online, 4);
  FinishAtFirstRetry([&] {
    pwrite(bbs, next.data(), next.size(), 100);
    flock(bbs, LOCK_UN);
  });
  SetSharingRetries(1, 1);
  OpenNodeFile();
  EXPECT_EQ(PrintedRow(1), Row(1, "status T", "SYSOP"));
  EXPECT_TRUE(FinishedAtRetry());
  ASSERT_EQ(flock(bbs, LOCK_EX | LOCK_NB), 0) << "the door let go";
  EXPECT_EQ(PrintedRow(1), Row(1, "status T", "SYSOP")) << "read once";
  close(bbs);
}

}  // namespace

}  // namespace quillon
