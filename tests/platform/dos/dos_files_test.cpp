/*
 * Exercises the DOS file layer against a real host folder that stands behind drive C. The tests
 * set up files, links or locks on the host, make DOS calls, then compare the DOS error codes with
 * what the disk holds afterwards; tables of cases carry much of the work. Rivals for a file are
 * second handles, raw host descriptors or a forked child that holds on until told to let go. Hooks
 * into the layer change the disk or drop a lock at a chosen step instead of by timing. Hooks,
 * retry settings and write protection lie outside the fixture, so the tests set and clear them
 * themselves.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_kernel.h"
#include "platform/dos/text_file.h"
#include "tests/temp_folder.h"

namespace quillon {

namespace {

namespace fs = std::filesystem;

// Gives a test its own drive. Its files can be reached two ways: by DOS path through the layer, or
// by putting root in front of a host name to go behind the layer's back.
class DosFiles : public ::testing::Test {
 protected:
  // The optional is filled here, not when the fixture is constructed, so that the vectors are
  // cleared before the drive is set up.
  void SetUp() override {
    ClearVectors();
    drive.emplace("quillon-dos");
    root = drive->Path().string();
  }
  void TearDown() override { drive.reset(); }

  // The name is relative to the drive's root and is spelled on disk as given, which the tests on
  // upper and lower case rely on.
  void Make(const std::string& relative, const std::string& content) {
    drive->Write(relative, content);
  }
  std::string Content(const std::string& relative) { return drive->Read(relative); }
  // Sets how a sharing or lock conflict is retried, through the DOS interrupt as a program would.
  // With 0 retries a conflict is reported at once; with 5 there are up to five waits before the
  // error comes back.
  static void SetRetries(uint16_t retries, uint16_t delayCount) {
    Registers regs;
    regs.ax = Word(dosIoctl, ioctlSharingRetry);
    regs.dx = retries;
    regs.cx = delayCount;
    Interrupt(dosFunctionInterrupt, regs);
  }

  std::optional<TempDosDrive> drive;
  std::string root;  // the drive's host folder
};

// Another process that takes something on a file (a lock, an open) and holds it until told.
class OtherProcess {
 public:
  // The child runs take, reports with one byte on the ready pipe and then blocks on the release
  // pipe. The parent blocks until that byte or the end of the pipe arrives, so once the
  // constructor returns the child either holds the file or has given up.
  explicit OtherProcess(const std::function<void()>& take) {
    if (pipe(readyPipe) != 0 || pipe(releasePipe) != 0) std::abort();
    // If fork fails, child is -1; the parent then reads end of file below and taken stays false.
    child = fork();
    if (child == 0) {
      close(readyPipe[0]);
      // The child must drop its own copy of the write end, or the pipe would stay open after the
      // parent closes its end and the read below would not return.
      close(releasePipe[1]);
      // A take that fails ends the child with _exit, so no byte is written and the parent sees
      // taken as false.
      take();
      char signal = 'x';
      if (write(readyPipe[1], &signal, 1) != 1) _exit(1);
      // Blocks until Release closes the other end; the read then gives 0, end of file, which is
      // not an error.
      if (read(releasePipe[0], &signal, 1) < 0) _exit(1);
      // _exit skips the destructors and exit handlers inherited from the parent, so the child does
      // not remove the parent's temporary drive. Whatever it held is let go as the process ends.
      _exit(0);
    }
    // Without this close the parent would hold a write end itself, and a child that ended without
    // reporting would leave the read below waiting for good.
    close(readyPipe[1]);
    close(releasePipe[0]);
    char signal;
    taken = read(readyPipe[0], &signal, 1) == 1;
  }
  // A test that stops early at a failed assertion still lets the child go and collects it.
  ~OtherProcess() { Finish(); }
  // To be checked before a conflict is expected: if false, nothing holds the file and the calls
  // that follow would succeed for the wrong reason.
  bool Taken() const { return taken; }
  // Closing the pipe is itself the signal; no byte is sent. The -1 makes a second call do nothing.
  void Release() {
    if (releasePipe[1] < 0) return;
    close(releasePipe[1]);
    releasePipe[1] = -1;
  }
  // Release comes first because the child ends only after it; waiting before that would block both
  // processes. On return the child has exited, so its locks and open files are gone. A second call
  // finds -1 everywhere and does nothing.
  void Finish() {
    Release();
    if (child > 0) waitpid(child, nullptr, 0);
    child = -1;
    if (readyPipe[0] >= 0) close(readyPipe[0]);
    readyPipe[0] = -1;
  }

 private:
  // A -1 marks an end that is closed or was not opened.
  int readyPipe[2] = {-1, -1};
  int releasePipe[2] = {-1, -1};
  pid_t child = -1;
  bool taken = false;
};

TEST_F(DosFiles, MapsDosPathsOntoHostNamesInsideTheDrive) {
  Make("bbs/pcboard.sys", "drop");
  Make("bbs/news", "");
  // The two spellings in this folder need a host file system that tells upper from lower case.
  Make("data/Case.txt", "");
  Make("data/CASE.TXT", "");
  // A folder the sysop linked into the drive from elsewhere.
  const TempFolder linked("quillon-linked");
  const std::string elsewhere = linked.Path().string();
  std::ofstream(elsewhere + "/Msgs.Dat") << "linked";
  fs::create_directory_symlink(elsewhere, root + "/link");
  const struct {
    const char* dosPath;
    // A nullptr stands for a path that cannot be mapped, for which HostPath must return an empty
    // string.
    const char* hostPath;  // below the drive's root
    uint16_t error;
  } cases[] = {
      {"C:\\BBS\\PCBOARD.SYS", "/bbs/pcboard.sys", dosOk},
      {"c:/bbs\\PcBoard.Sys", "/bbs/pcboard.sys", dosOk},  // mixed separators
      {"C:\\BBS\\\\.\\pcboard.sys", "/bbs/pcboard.sys", dosOk},
      {"C:\\BBS\\NEWS.", "/bbs/news", dosOk},       // an empty extension
      {"C:\\BBS\\New.Txt", "/bbs/New.Txt", dosOk},  // a new name keeps its case
      {"C:\\NOPE\\PCBOARD.SYS", "/NOPE/PCBOARD.SYS", dosOk},
      {"C:\\DATA\\case.txt", "/data/CASE.TXT", dosOk},           // of two, the first in byte order
      {"C:\\DATA\\Case.txt", "/data/Case.txt", dosOk},           // as written wins
      {"C:\\..\\BBS\\PCBOARD.SYS", "/bbs/pcboard.sys", dosOk},   // ".." at the root
      {"C:\\BBS\\..\\DATA\\CASE.TXT", "/data/CASE.TXT", dosOk},  // ".." below it
      {"C:\\BBS\\..\\..\\..\\etc\\passwd", "/etc/passwd", dosOk},
      {"\\BBS\\PCBOARD.SYS", "/bbs/pcboard.sys", dosOk},  // rooted on the current drive
      {"\\etc\\passwd", "/etc/passwd", dosOk},
      {"BBS\\PCBOARD.SYS", "/bbs/pcboard.sys", dosOk},  // from the current folder
      {"..\\..\\..\\..\\etc\\passwd", "/etc/passwd", dosOk},
      {"C:BBS\\PCBOARD.SYS", "/bbs/pcboard.sys", dosOk},
      {"C:\\LINK\\msgs.dat", "/link/Msgs.Dat", dosOk},  // mapped through a link; opens: below
      {"C:\\LINK\\..\\..\\BBS\\NEWS", "/bbs/news", dosOk},
      {"C:", "", dosOk},
      {"1:\\BBS", "/1:/BBS", dosOk},  // no drive letter: a name on the current drive
      {"D:\\BBS\\PCBOARD.SYS", nullptr, dosInvalidDrive},
      {"", nullptr, dosFileNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dosPath);
    // Starts at a value that no case expects, so HostPath has to store dosOk itself when it
    // succeeds.
    uint16_t error = 0xFFFF;
    const std::string host = HostPath(c.dosPath, error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(host, c.hostPath ? root + c.hostPath : "");
  }
  uint16_t error;
  // A path ends at its zero byte, as DOS passes it.
  EXPECT_EQ(HostPath(std::string("C:\\..\0\\..\\x", 11), error), root);
}

// What a link names is read and written only when it lies in a drive's folder: a link that
// anybody who may write in the BBS's folders can make must not lead the door anywhere else.
TEST_F(DosFiles, LinksLeadOnlyInsideTheDrives) {
  const TempFolder outsideFolder("quillon-outside");
  const std::string outside = outsideFolder.Path().string();
  std::ofstream(outside + "/secret") << "outside";
  fs::create_directory(outside + "/d");
  std::ofstream(outside + "/d/nodes.dat") << "on D";
  // Replaces the fixture's setup with two drives. D lies within the outside folder, so a link from
  // C may lead to outside/d but not to the secret file beside it.
  InstallDos("", {{'C', root}, {'D', outside + "/d/"}});  // a folder written with its slash
  Make("pcb/pcboard.sys", "inside");
  fs::create_directory(root + "/node1");
  // A relative link is resolved from the folder it stands in, here node1, so it leads to
  // pcb/pcboard.sys in the drive.
  fs::create_symlink("../pcb/pcboard.sys", root + "/node1/PCBOARD.SYS");  // inside
  fs::create_symlink(root + "/node1/PCBOARD.SYS", root + "/twice.sys");   // a chain, inside
  fs::create_symlink(outside + "/secret", root + "/pcb/door.sys");
  // The run of ".." climbs towards the host's root, where further steps stay put, and the absolute
  // path then leads down to the secret.
  fs::create_symlink("../../../../../../../.." + outside + "/secret", root + "/relative.sys");
  fs::create_directory_symlink(outside, root + "/elsewhere");
  fs::create_symlink(root + "/pcb/door.sys", root + "/chain.sys");  // inside, then out
  // Its target does not exist yet, so a create that followed the link would make a file outside
  // the drive.
  fs::create_symlink(outside + "/made", root + "/dangling.sys");
  fs::create_directory_symlink(outside + "/d", root + "/shared");  // drive D's folder
  const struct {
    const char* dosPath;
    const char* content;  // read through the path; nullptr: refused
  } cases[] = {
      {"C:\\NODE1\\PCBOARD.SYS", "inside"}, {"C:\\TWICE.SYS", "inside"},
      {"C:\\PCB\\DOOR.SYS", nullptr},       {"C:\\RELATIVE.SYS", nullptr},
      {"C:\\ELSEWHERE\\SECRET", nullptr},   {"C:\\CHAIN.SYS", nullptr},
      {"C:\\SHARED\\NODES.DAT", "on D"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dosPath);
    uint16_t handle = 0;
    const uint16_t opened = DosOpen(c.dosPath, openRead | shareDenyNone, handle);
    // The replacement happens while the handle above is still open. The read further down
    // nevertheless gets the old content, because the new file takes the old one's place and is not
    // written into it.
    const uint16_t replaced = ReplaceWholeFile(c.dosPath, "written");
    if (!c.content) {
      EXPECT_EQ(opened, dosAccessDenied);
      EXPECT_EQ(replaced, dosAccessDenied);
      // The cause belongs to the latest refused call, here the replacement.
      const std::string cause = DosErrorCause();
      EXPECT_NE(cause.find(": it lies outside drive C:"), std::string::npos) << cause;
      continue;
    }
    ASSERT_EQ(opened, dosOk);
    char bytes[16] = {};
    uint16_t done = 0;
    DosRead(handle, bytes, sizeof bytes, done);
    DosClose(handle);
    EXPECT_EQ(std::string(bytes, done), c.content);
    EXPECT_EQ(replaced, dosOk);
    std::string now;
    ASSERT_TRUE(ReadWholeFile(c.dosPath, now));
    EXPECT_EQ(now, "written");
    // Puts the old content back, since NODE1\PCBOARD.SYS and TWICE.SYS lead to the same file and
    // the second of them expects to read "inside" again.
    ReplaceWholeFile(c.dosPath, c.content);
  }
  EXPECT_TRUE(fs::is_symlink(root + "/node1/PCBOARD.SYS")) << "the link stays a link";
  uint16_t handle = 0;
  EXPECT_EQ(DosCreate("C:\\DANGLING.SYS", handle), dosAccessDenied);
  EXPECT_FALSE(fs::exists(outside + "/made")) << "no file made through a link";
  EXPECT_EQ(DosDelete("C:\\PCB\\DOOR.SYS"), dosOk) << "a link itself is the drive's";
  // Reads the link's target on the host: neither the refused replacements nor the deletion of the
  // link reached it.
  std::ifstream secret(outside + "/secret");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(secret), {}), "outside");
}

// A link made, or a folder swapped for one, while a call is half-way (between finding a
// folder and opening the name in it) or between two calls: what the door opens or writes is
// still the drive's own file or nothing, never the place the new link names.
std::function<void()> betweenSteps;
// The exchange empties betweenSteps before the step runs, so later firings of the hook do nothing
// and the disk changes once per case. The emptied variable also shows the test that the hook was
// reached.
void RunBetweenSteps() {
  if (betweenSteps) std::exchange(betweenSteps, nullptr)();
}

TEST_F(DosFiles, LinksMadeMeanwhileNeverLeadOutside) {
  const TempFolder outsideFolder("quillon-outside");
  const std::string outside = outsideFolder.Path().string();
  std::ofstream(outside + "/door.sys") << "outside";
  Make("node/door.sys", "inside");
  // The drive's own folder lives on as "real" while its old name now leads outside. A handle taken
  // on the folder before the swap still refers to the drive's folder.
  const auto swapFolder = [&] {
    fs::rename(root + "/node", root + "/real");
    fs::create_directory_symlink(outside, root + "/node");
  };
  // The hook outlives a single call and is removed after the table; between cases it finds
  // betweenSteps empty.
  SetBeforeLastOpenHook(RunBetweenSteps);
  const struct {
    const char* what;
    std::function<void()> meanwhile;
    std::function<uint16_t()> call;
    uint16_t error;
    const char* inside;  // the drive's file afterwards
  } cases[] = {
      {"a link made where a new file is about to be",
       [&] { fs::create_symlink(outside + "/made", root + "/node/NEW.SYS"); },
       [] {
         uint16_t handle = 0;
         return DosCreate("C:\\NODE\\NEW.SYS", handle);
       },
       dosAccessDenied, "inside"},
      {"the folder swapped during a write-back", swapFolder,
       [] { return ReplaceWholeFile("C:\\NODE\\DOOR.SYS", "written"); }, dosOk, "written"},
      {"the folder swapped during a read", swapFolder,
       [] {
         // ReadWholeFile answers true or false, so the outcome is turned into a DOS code to fit
         // the table; wrong bytes count as a refusal.
         std::string bytes;
         return ReadWholeFile("C:\\NODE\\DOOR.SYS", bytes) && bytes == "inside" ? dosOk
                                                                                : dosAccessDenied;
       },
       dosOk, "inside"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // If the name is a link, remove_all removes the link itself and not what it leads to, so the
    // outside folder survives.
    fs::remove_all(root + "/node");
    fs::remove_all(root + "/real");
    Make("node/door.sys", "inside");
    std::string before;
    ASSERT_TRUE(ReadWholeFile("C:\\NODE\\DOOR.SYS", before));  // its folder's handle is kept
    // Armed only after the read above, which would otherwise use up the step before the call under
    // test.
    betweenSteps = c.meanwhile;
    EXPECT_EQ(c.call(), c.error);
    // Had the hook not been reached, the disk would not have changed during the call and the case
    // would show nothing.
    EXPECT_EQ(betweenSteps, nullptr) << "the step ran";
    // After a swap the drive's file is found under "real"; the case that only makes a link leaves
    // it under "node".
    const std::string real = fs::exists(root + "/real") ? "real" : "node";
    EXPECT_EQ(Content(real + "/door.sys"), c.inside);
    if (c.error != dosOk) {
      const std::string cause = DosErrorCause();
      // The refusal must come from the check on where the link leads, not from some other cause of
      // access denied.
      EXPECT_NE(cause.find(": it lies outside drive C:"), std::string::npos) << cause;
    }
    EXPECT_FALSE(fs::exists(outside + "/made")) << "no file made outside";
    std::ifstream kept(outside + "/door.sys");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "outside");
    if (fs::is_symlink(root + "/node")) fs::remove(root + "/node");
  }
  SetBeforeLastOpenHook(nullptr);

  // Between two calls a read through the folder's kept handle still reads the drive's own
  // folder; a write-back walks afresh, sees the link and refuses it, and so does a read once
  // the remembered names are dropped.
  fs::remove_all(root + "/node");
  fs::remove_all(root + "/real");
  Make("node/door.sys", "inside");
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile("C:\\NODE\\DOOR.SYS", bytes));
  swapFolder();
  ASSERT_TRUE(ReadWholeFile("C:\\NODE\\DOOR.SYS", bytes));
  EXPECT_EQ(bytes, "inside");
  EXPECT_EQ(ReplaceWholeFile("C:\\NODE\\DOOR.SYS", "again"), dosAccessDenied);
  // The refused write-back must have left the drive's own file, now under "real", as it was.
  EXPECT_EQ(Content("real/door.sys"), "inside");
  ForgetDirectoryNames();
  EXPECT_FALSE(ReadWholeFile("C:\\NODE\\DOOR.SYS", bytes));
  std::ifstream kept(outside + "/door.sys");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "outside");
}

// A program is started only from inside the drives, through links that stay inside.
TEST_F(DosFiles, ProgramsStartOnlyFromInsideTheDrives) {
  // An exit code of 4 is easy to tell from the 0 that /bin/true would give.
  Make("bin/four", "#!/bin/sh\nexit 4\n");
  // The script can be started only with the execute permission, which a newly written file lacks.
  fs::permissions(root + "/bin/four", fs::perms::owner_all);
  fs::create_symlink("bin/four", root + "/linked");
  fs::create_symlink("/bin/true", root + "/outside");
  EXPECT_EQ(DosExec("C:\\LINKED", ""), dosOk);
  EXPECT_EQ(DosChildExitCode(), 4);
  EXPECT_EQ(DosExec("C:\\OUTSIDE", ""), dosAccessDenied);
  const std::string cause = DosErrorCause();
  EXPECT_NE(cause.find(": it lies outside drive C:"), std::string::npos) << cause;
  // The code is still that of the script; had /bin/true been run it would be 0.
  EXPECT_EQ(DosChildExitCode(), 4) << "nothing ran";
}

// Folder listings are read once and trusted; what another program changes on disk since is
// still found, as a lookup from nothing would find it, and a folder made a link meanwhile
// leads nowhere outside.
TEST_F(DosFiles, RememberedFolderListingsFollowTheDisk) {
  const TempFolder outsideFolder("quillon-outside");
  const std::string outside = outsideFolder.Path().string();
  // The outside file holds "o", a byte that no case expects, so a read that escaped through the
  // link would show up.
  std::ofstream(outside + "/caller.7") << "o";
  // Gives either the first byte or the text "error" with its DOS number, so that one string
  // compares both outcomes: "error 2" is file not found and "error 5" access denied.
  auto firstByte = [](const std::string& dosPath) {
    uint16_t handle, done = 0;
    char byte = 0;
    const uint16_t error = DosOpen(dosPath, openRead | shareDenyNone, handle);
    if (error != dosOk) return std::string("error ") + std::to_string(error);
    DosRead(handle, &byte, 1, done);
    DosClose(handle);
    return std::string(1, byte);
  };
  const struct {
    const char* what;
    std::function<void()> meanwhile;  // after the listings were read
    const char* dosPath;
    const char* read;  // its first byte, or the error
  } cases[] = {
      {"renamed in another case",
       [&] { fs::rename(root + "/pcb/caller.7", root + "/pcb/Caller.7"); }, "C:\\PCB\\CALLER.7",
       "a"},
      {"made after the listing was read", [&] { Make("pcb/CALLER.8", "c"); }, "C:\\PCB\\caller.8",
       "c"},
      {"removed", [&] { fs::remove(root + "/pcb/caller.7"); }, "C:\\PCB\\CALLER.7", "error 2"},
      {"its folder renamed in another case", [&] { fs::rename(root + "/pcb", root + "/PCB"); },
       "C:\\PCB\\CALLER.7", "a"},
      {"its folder made anew",
       [&] {
         // The folder comes back under another spelling, so its old name and a handle on the old
         // folder are both out of date.
         fs::remove_all(root + "/pcb");
         Make("Pcb/caller.7", "n");
       },
       "C:\\pcb\\caller.7", "n"},
      {"its folder swapped for a link outside",
       [&] {
         fs::rename(root + "/pcb", root + "/real");
         fs::create_directory_symlink(outside, root + "/pcb");
       },
       "C:\\PCB\\CALLER.7", "a"},  // the folder kept is the drive's own
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with nothing remembered; otherwise listings from the case before would take
    // part.
    ForgetDirectoryNames();
    // These are the names the cases can leave behind, the folder under its three spellings and
    // "real".
    for (const char* folder : {"/pcb", "/PCB", "/Pcb", "/real"}) fs::remove_all(root + folder);
    Make("pcb/caller.7", "a");
    EXPECT_EQ(firstByte("C:\\PCB\\CALLER.7"), "a");
    // For CALLER.8 this open fails, as the file is made only later. What counts is that the
    // listing without it has been read, so the result is not looked at.
    firstByte(c.dosPath);  // its listing read
    c.meanwhile();
    EXPECT_EQ(firstByte(c.dosPath), c.read);
    ForgetDirectoryNames();
    // Looked up from nothing: the same file, or, through the link, nothing at all.
    const bool linked = fs::is_symlink(root + "/pcb");
    EXPECT_EQ(firstByte(c.dosPath), linked ? "error 5" : c.read);
  }
}

// What the DOS layer itself makes, replaces or deletes, its remembered listings know at once:
// every path then maps as it would with the listings read afresh, names differing only in
// case included.
TEST_F(DosFiles, RememberedFolderListingsFollowTheDosLayersOwnChanges) {
  // The paths cover names that exist, names made later, other spellings of both, and one file in a
  // folder that no case changes.
  const char* const dosPaths[] = {"C:\\PCB\\CALLER.2",  "C:\\PCB\\caller.2", "C:\\pcb\\NEW.TXT",
                                  "C:\\PCB\\FRESH.SYS", "c:/Pcb/Made.Txt",   "C:\\DATA\\X"};
  const struct {
    const char* what;
    std::function<uint16_t()> change;
  } cases[] = {
      {"a file deleted beside one in another case", [] { return DosDelete("C:\\PCB\\CALLER.2"); }},
      {"the other deleted", [] { return DosDelete("C:\\PCB\\Caller.2"); }},
      {"a file made",
       [] {
         // The path asks for new.txt while the list has NEW.TXT: once made, the file must be found
         // under its spelling on disk.
         uint16_t handle = 0;
         const uint16_t error = DosCreate("C:\\PCB\\new.txt", handle);
         DosClose(handle);
         return error;
       }},
      {"a file opened and made",
       [] {
         uint16_t handle = 0;
         const uint16_t error =
             DosOpenOrCreate("C:\\PCB\\MADE.TXT", openReadWrite | shareDenyNone, false, handle);
         DosClose(handle);
         return error;
       }},
      {"a file made by its replacement",
       [] { return ReplaceWholeFile("C:\\PCB\\fresh.sys", "r"); }},
  };
  // Made once for the whole table, because the cases build on each other. With CALLER.2 deleted,
  // the paths that named it must fall back to Caller.2, which the next case deletes in turn.
  Make("pcb/CALLER.2", "upper");
  Make("pcb/Caller.2", "mixed");
  Make("data/x", "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    uint16_t error;
    // Fills the remembered listings before the change, so that there is something that could go
    // stale.
    for (const char* dosPath : dosPaths) HostPath(dosPath, error);  // the listings read
    ASSERT_EQ(c.change(), dosOk);
    std::vector<std::string> remembered, fresh;
    // Gathered before ForgetDirectoryNames, which drops the very listings being tested; the second
    // round then gives the answers read from disk to compare with.
    for (const char* dosPath : dosPaths) remembered.push_back(HostPath(dosPath, error));
    ForgetDirectoryNames();
    for (const char* dosPath : dosPaths) fresh.push_back(HostPath(dosPath, error));
    EXPECT_EQ(remembered, fresh);
  }
  // The new file keeps the lower-case spelling it was asked for by.
  EXPECT_EQ(Content("pcb/fresh.sys"), "r");
}

TEST_F(DosFiles, EachDriveHasACurrentFolderAndOneDriveIsCurrent) {
  Make("doors/who/door.cfg", "");
  Make("d/NODES.DAT", "");
  const fs::path before = fs::current_path();
  // Drive C's current folder is taken from the process's working folder when InstallDos runs. The
  // old folder is restored straight after, so the cases also show that the drive keeps its own.
  fs::current_path(root + "/doors/who");
  // A drive letter in lower case is accepted and reported as 'C'. D's folder lies inside C's, so a
  // single root can express the expected paths of both.
  InstallDos("", {{'c', root}, {'D', root + "/d"}});
  fs::current_path(before);
  EXPECT_EQ(DosCurrentDrive(), 'C');
  // The rows run in order and depend on it: the failed selection of Q must leave D current from
  // the row before. From /doors/who, two steps up reach the root and the third stays there, which
  // gives /BBS.
  const struct {
    char select;
    uint16_t selected;
    const char* dosPath;
    const char* hostPath;  // below drive C's root
  } cases[] = {
      {'C', dosOk, "DOOR.CFG", "/doors/who/door.cfg"},  // started from this folder
      {'C', dosOk, "..\\..\\..\\BBS", "/BBS"},
      {'C', dosOk, "\\DOORS", "/doors"},
      {'C', dosOk, "D:NODES.DAT", "/d/NODES.DAT"},  // D's current folder is its root
      {'d', dosOk, "NODES.DAT", "/d/NODES.DAT"},
      {'d', dosOk, "\\..\\NODES.DAT", "/d/NODES.DAT"},
      {'Q', dosInvalidDrive, "NODES.DAT", "/d/NODES.DAT"},  // D stays current
      {'C', dosOk, "C:DOOR.CFG", "/doors/who/door.cfg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.select) + " " + c.dosPath);
    EXPECT_EQ(DosSelectDrive(c.select), c.selected);
    uint16_t error = 0xFFFF;
    EXPECT_EQ(HostPath(c.dosPath, error), root + c.hostPath);
    EXPECT_EQ(error, dosOk);
  }

  // With no drive C, a path without a letter names no drive.
  InstallDos("", {{'D', root}});
  uint16_t error;
  EXPECT_EQ(HostPath("\\BBS\\PCBOARD.SYS", error), "");
  EXPECT_EQ(error, dosInvalidDrive);
}

TEST_F(DosFiles, OpensFilesButNotDirectories) {
  Make("bbs/pcboard.sys", "drop");
  // A missing file and a missing folder give different errors. Access code 3 and sharing code 7,
  // the 0x70, lie beyond the defined values, so the mode is refused although the file exists.
  const struct {
    const char* path;
    uint8_t mode;
    uint16_t error;
  } cases[] = {
      {"C:\\BBS\\PCBOARD.SYS", openRead | shareDenyNone, dosOk},
      {"C:\\BBS\\MISSING.SYS", openRead | shareDenyNone, dosFileNotFound},
      {"C:\\NOPE\\PCBOARD.SYS", openRead | shareDenyNone, dosPathNotFound},
      {"C:\\BBS", openRead | shareDenyNone, dosAccessDenied},
      {"C:\\BBS", openReadWrite | shareDenyNone, dosAccessDenied},
      {"Q:\\PCBOARD.SYS", openRead | shareDenyNone, dosInvalidDrive},
      {"C:\\BBS\\PCBOARD.SYS", 0x03, dosInvalidAccess},
      {"C:\\BBS\\PCBOARD.SYS", openRead | 0x70, dosInvalidAccess},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    uint16_t handle = 0;
    EXPECT_EQ(DosOpen(c.path, c.mode, handle), c.error);
    if (c.error == dosOk) {
      // The buffer is larger than the file: the read still succeeds, and done says that only four
      // bytes came.
      char bytes[8] = {};
      uint16_t done = 0;
      EXPECT_EQ(DosRead(handle, bytes, sizeof bytes, done), dosOk);
      EXPECT_EQ(std::string(bytes, done), "drop");
      EXPECT_EQ(DosWrite(handle, "x", 1, done), dosAccessDenied);  // opened for reading
      EXPECT_EQ(DosClose(handle), dosOk);
    }
  }
  EXPECT_EQ(DosClose(77), dosInvalidHandle);

  uint16_t handle;
  ASSERT_EQ(DosCreate("C:\\BBS\\TsRa.Bsv", handle), dosOk);
  uint16_t done;
  EXPECT_EQ(DosWrite(handle, "image", 5, done), dosOk);
  DosClose(handle);
  // The new file is spelled on disk as it was created, while the delete that follows finds it by
  // an upper-case name.
  EXPECT_EQ(Content("bbs/TsRa.Bsv"), "image");
  EXPECT_EQ(DosDelete("C:\\BBS\\TSRA.BSV"), dosOk);
  EXPECT_FALSE(fs::exists(root + "/bbs/TsRa.Bsv"));
  EXPECT_EQ(DosDelete("C:\\BBS\\TSRA.BSV"), dosFileNotFound);
}

TEST_F(DosFiles, AFailedCallLeavesItsCauseInWords) {
  Make("PCB/DIR/x", "");
  const struct {
    const char* path;
    uint16_t error;
    // The causes that begin with a slash end in the host's own error text, so they depend on its
    // wording.
    std::string cause;  // after the drive's directory
  } cases[] = {
      {"C:\\NOPE.SYS", dosFileNotFound, "/NOPE.SYS: No such file or directory"},
      {"C:\\NONE\\NOPE.SYS", dosPathNotFound, "/NONE/NOPE.SYS: No such file or directory"},
      {"C:\\PCB\\DIR", dosAccessDenied, "/PCB/DIR: Is a directory"},
      {"Q:\\NOPE.SYS", dosInvalidDrive, "drive Q: has no host directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    uint16_t handle;
    EXPECT_EQ(DosOpen(c.path, openRead, handle), c.error);
    // Drive Q has no folder on the host, so its cause stands without the root in front.
    const std::string expected = c.cause.starts_with("/") ? root + c.cause : c.cause;
    EXPECT_EQ(DosErrorCause(), expected);
  }
}

// What a sysop may name by mistake: none of it is a DOS file, and none may hold the door (a
// FIFO waits for a writer) or have its length wrapped at 32 bits.
TEST_F(DosFiles, OnlyRegularFilesOfDosSizeOpen) {
  // This is 4294967296, one more than 32 bits can hold; the largest length that a DOS file may
  // have is one byte less.
  constexpr off_t fourGiB = off_t{1} << 32;
  Make("BBS/x", "");
  // Returns a step to be run later, when the case comes up. The name and the length are captured
  // by value because these parameters are gone by then.
  const auto sized = [&](const char* name, off_t length) {
    return [&, name, length] {
      Make(std::string("BBS/") + name, "");
      ASSERT_EQ(truncate((root + "/BBS/" + name).c_str(), length), 0);  // sparse
    };
  };
  const auto mkfifoAt = [&] { ASSERT_EQ(mkfifo((root + "/BBS/FIFO.SYS").c_str(), 0600), 0); };
  const auto socketAt = [&] {
    // Binding the socket to a path makes a socket file there, which remains after the descriptor
    // is closed.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = root + "/BBS/SOCKET.SYS";
    // The address has a small fixed array for the path, so the length must be checked before
    // strcpy copies into it.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
  };
  const struct {
    const char* path;
    std::function<void()> make;
    std::string cause;  // after the host path; empty: it opens
  } cases[] = {
      {"C:\\BBS\\FIFO.SYS", mkfifoAt, ": is a FIFO, not a regular file"},
      {"C:\\BBS\\SOCKET.SYS", socketAt, ": is a socket, not a regular file"},
      {"D:\\NULL", [] {}, ": is a character device, not a regular file"},
      {"C:\\BBS\\LARGEST.SYS", sized("LARGEST.SYS", fourGiB - 1), ""},
      {"C:\\BBS\\SPARSE.SYS", sized("SPARSE.SYS", fourGiB),
       ": is 4294967296 bytes, more than a DOS file can hold"},
      {"C:\\BBS\\PAST.SYS", sized("PAST.SYS", fourGiB + 100),
       ": is 4294967396 bytes, more than a DOS file can hold"},
  };
  // With /dev as drive D, the path D:\NULL leads to a character device that the test need not
  // make.
  InstallDos("", {{'C', root}, {'D', "/dev"}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    c.make();
    // Asked after the file is made, since the cause names it as it is spelled on disk.
    const std::string host = DosHostName(c.path);
    // Both kinds of open must refuse. A FIFO, for one, would make a plain host open for reading
    // wait for a writer.
    for (const int mode : {openRead | shareDenyNone, openReadWrite | shareDenyWrite}) {
      uint16_t handle;
      if (c.cause.empty()) {
        ASSERT_EQ(DosOpen(c.path, uint8_t(mode), handle), dosOk);
        uint32_t length;
        EXPECT_EQ(DosFileLength(handle, length), dosOk);
        // The sparse file is 4294967295 bytes long, the greatest length that still fits the
        // result.
        EXPECT_EQ(length, UINT32_MAX);
        DosClose(handle);
        continue;
      }
      EXPECT_EQ(DosOpen(c.path, uint8_t(mode), handle), dosAccessDenied);
      EXPECT_EQ(DosErrorCause(), host + c.cause);
    }
    RecordFile records;  // a node status file or caller log
    // The record and text opens must accept exactly the files that DosOpen accepts, so the same
    // empty cause decides.
    EXPECT_EQ(OpenRecords(records, c.path, 128, openRead | shareDenyNone) == dosOk,
              c.cause.empty());
    CloseRecords(records);
    TextFile text;
    EXPECT_EQ(OpenText(text, c.path, TextMode::input, shareDenyNone) == dosOk, c.cause.empty());
    CloseText(text);
  }
}

TEST_F(DosFiles, AFileGrownPastFourGibibytesIsNeverWrapped) {
  Make("NODES.DAT", std::string(128, 'n'));
  uint16_t handle;
  ASSERT_EQ(DosOpen("C:\\NODES.DAT", openRead | shareDenyNone, handle), dosOk);
  // The file grows behind the open handle, so the size check at the open has already passed. Cut
  // to 32 bits, the new length of 4294967396 would come out as 100.
  ASSERT_EQ(truncate((root + "/NODES.DAT").c_str(), (off_t{1} << 32) + 100), 0);
  const std::string cause = root + "/NODES.DAT: is 4294967396 bytes, more than a DOS file can hold";
  // The 7 shows that a failing call stores 0 and does not leave the old value standing.
  uint32_t length = 7;
  EXPECT_EQ(DosFileLength(handle, length), dosAccessDenied);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(DosErrorCause(), cause);
  uint32_t position = 7;
  EXPECT_EQ(DosSeek(handle, 0, seekFromEnd, position), dosInvalidFunction);
  EXPECT_EQ(DosErrorCause(), cause);
  // From the start, the offset -1 is taken as unsigned, 4294967295, the highest position there is.
  EXPECT_EQ(DosSeek(handle, -1, seekFromStart, position), dosOk);
  EXPECT_EQ(position, UINT32_MAX);
  // One step further would wrap to position 0, so the seek is refused.
  EXPECT_EQ(DosSeek(handle, 1, seekFromCurrent, position), dosInvalidFunction);
  char byte;
  uint16_t done = 1;
  // The file is longer than 4 GiB, so there is a byte at position 4294967295 to be read.
  EXPECT_EQ(DosRead(handle, &byte, 1, done), dosOk);
  EXPECT_EQ(done, 1) << "the file pointer stays where the refused seek found it";
  DosClose(handle);
}

TEST_F(DosFiles, WriteProtectedDisksAreReadButNeverChanged) {
  Make("PCB/PCBOARD.SYS", "old");
  // The protection holds for the whole layer, not for one handle, so the test must turn it off
  // again.
  SetDisksWriteProtected(true);
  const std::string old = "C:\\PCB\\PCBOARD.SYS";
  const std::string fresh = "C:\\PCB\\NEW.SYS";
  uint16_t handle = 0;
  // The path is held by reference, so old and fresh are named strings that outlive the table. The
  // open-or-create row asks only to read, but its file is missing and would have to be made, which
  // counts as a change.
  const struct {
    const char* what;
    const std::string& path;
    std::function<uint16_t()> call;
  } writes[] = {
      {"open for writing", old, [&] { return DosOpen(old, openReadWrite, handle); }},
      {"create", fresh, [&] { return DosCreate(fresh, handle); }},
      {"open or create", fresh, [&] { return DosOpenOrCreate(fresh, openRead, false, handle); }},
      {"delete", old, [&] { return DosDelete(old); }},
      {"replace", old, [&] { return DosCreateReplacement(old, handle); }},
  };
  for (const auto& write : writes) {
    SCOPED_TRACE(write.what);
    EXPECT_EQ(write.call(), dosAccessDenied);
    // Here the cause names the DOS path, not the host's.
    EXPECT_EQ(DosErrorCause(), write.path + ": the disks are write-protected");
  }
  ASSERT_EQ(DosOpen(old, openRead, handle), dosOk);
  DosClose(handle);
  SetDisksWriteProtected(false);
  EXPECT_EQ(Content("PCB/PCBOARD.SYS"), "old");
  // One entry means that neither NEW.SYS nor a copy for the replacement was left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(root + "/PCB"), fs::directory_iterator()), 1);
}

// A check's try of the write-back: the copy is made and removed, also on protected disks, and
// the protection holds for everything else afterwards.
TEST_F(DosFiles, ATriedReplacementLeavesTheFolderAsItWas) {
  Make("PCB/PCBOARD.SYS", "old");
  SetDisksWriteProtected(true);
  EXPECT_EQ(DosTryReplacement("C:\\PCB\\PCBOARD.SYS"), dosOk);
  EXPECT_EQ(DosTryReplacement("C:\\PCB\\NOT.YET"), dosOk) << "the folder takes a new file";
  EXPECT_EQ(DosTryReplacement("C:\\NOFOLDER\\PCBOARD.SYS"), dosPathNotFound);
  // The try got past the protection for its own copy only; a real replacement right after it is
  // still refused.
  uint16_t handle = 0;
  EXPECT_EQ(DosCreateReplacement("C:\\PCB\\PCBOARD.SYS", handle), dosAccessDenied);
  SetDisksWriteProtected(false);
  EXPECT_EQ(Content("PCB/PCBOARD.SYS"), "old");
  // One entry means that the tried copies are gone and that NOT.YET was not made.
  EXPECT_EQ(std::distance(fs::directory_iterator(root + "/PCB"), fs::directory_iterator()), 1);
}

TEST_F(DosFiles, TextLinesEndWithCrLfOrLfAfterAnyByteOrderMark) {
  // The cap on a line's length. What goes beyond it is dropped up to the next line end, and that
  // line end is used up too.
  const std::string longest(longestTextLine, 'L');
  // CR LF and LF alone both end a line, and a CR without LF is text. In "cut at a lone cr" the
  // 'L's fill all but one place, the CR takes the last and "tail" is dropped. Ctrl-Z ends the
  // file, even in the part of a long line that is being dropped.
  const struct {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {"crlf", "one\r\ntwo\r\n", {"one", "two"}},
      {"lf", "one\ntwo\n", {"one", "two"}},
      {"no final end", "one\r\ntwo", {"one", "two"}},
      {"empty lines", "\r\n\nx\r\n", {"", "", "x"}},
      {"lone cr stays", "a\rb\n", {"a\rb"}},
      {"blanks kept", "  padded  \r\n", {"  padded  "}},
      {"ctrl-z ends",
       "last\r\n\x1a"
       "junk\r\n",
       {"last"}},
      {"empty file", "", {}},
      {"long line", std::string(1500, 'x') + "\r\ny", {std::string(1500, 'x'), "y"}},
      {"byte order mark skipped",
       "\xEF\xBB\xBF"
       "C:\\D.SYS\r\nx\r\n",
       {"C:\\D.SYS", "x"}},
      {"a mark alone", "\xEF\xBB\xBF", {}},
      {"a mark later is text",
       "a\r\n\xEF\xBB\xBF"
       "b",
       {"a",
        "\xEF\xBB\xBF"
        "b"}},
      {"the longest line whole", longest + "\r\nz", {longest, "z"}},
      {"a longer line cut", longest + "\r" + longest + "\r\nz\r\n", {longest, "z"}},
      {"cut at a lone cr", longest.substr(1) + "\r" + "tail\n", {longest.substr(1) + "\r"}},
      {"no line end at all", longest + longest + longest, {longest}},
      {"cut up to a ctrl-z",
       longest + "y\x1a"
                 "z\r\n",
       {longest}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Make("text.cfg", c.content);
    TextFile file;
    ASSERT_EQ(OpenText(file, "C:\\TEXT.CFG", TextMode::input, shareDenyNone), dosOk);
    std::vector<std::string> lines;
    std::string line;
    // A line end at the very end of the file starts no further line, so "one\r\ntwo\r\n" gives two
    // lines, not three.
    while (!TextAtEnd(file)) {
      // An assertion, because a read that failed without reaching the end would otherwise repeat
      // for good.
      ASSERT_TRUE(ReadTextLine(file, line));
      lines.push_back(line);
    }
    // Reading past the end fails and empties the line; it does not leave the last one in place.
    EXPECT_FALSE(ReadTextLine(file, line));
    EXPECT_EQ(line, "");
    EXPECT_EQ(lines, c.lines);
    CloseText(file);
  }
}

TEST_F(DosFiles, TextOutputIsWrittenAsGiven) {
  Make("out.txt", "old contents");
  TextFile file;
  // Output mode starts from an empty file, so "old contents" must be gone at the end.
  ASSERT_EQ(OpenText(file, "C:\\OUT.TXT", TextMode::output, shareDenyWrite), dosOk);
  EXPECT_EQ(WriteText(file, "first\r\n"), dosOk);
  // Writing nothing adds nothing, not even a line end.
  EXPECT_EQ(WriteText(file, ""), dosOk);
  EXPECT_EQ(WriteText(file, "no end"), dosOk);
  CloseText(file);
  ASSERT_EQ(OpenText(file, "C:\\OUT.TXT", TextMode::append, shareDenyWrite), dosOk);
  // Append goes on directly after "no end", and the lone LF is kept as it is, not turned into CR
  // LF.
  EXPECT_EQ(WriteText(file, "\nmore"), dosOk);
  CloseText(file);
  EXPECT_EQ(Content("out.txt"), "first\r\nno end\nmore");
}

TEST_F(DosFiles, RecordsReadShortWithZeroBytes) {
  // Ten bytes in records of four: two whole records and a third with two bytes.
  Make("nodes.dat", "AAAABBBBCC");
  RecordFile file;
  ASSERT_EQ(OpenRecords(file, "C:\\NODES.DAT", 4, openReadWrite | shareDenyNone), dosOk);
  const struct {
    uint32_t number;
    std::string record;
    uint16_t done;
  } reads[] = {
      {2, "BBBB", 4},
      {1, "AAAA", 4},
      {3, std::string("CC\0\0", 4), 2},
      {4, std::string(4, '\0'), 0},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r.number);
    char record[4];
    uint16_t done = 99;
    // A short record and one past the end still give dosOk. Only done tells how much came from the
    // file; the rest of the buffer is filled with zero bytes.
    EXPECT_EQ(GetRecord(file, r.number, record, done), dosOk);
    EXPECT_EQ(std::string(record, 4), r.record);
    EXPECT_EQ(done, r.done);
  }
  char record[4];
  uint16_t done;
  // Records count from 1, so 0 has no place in the file.
  EXPECT_EQ(GetRecord(file, 0, record, done), dosInvalidFunction);
  // Record 5 starts at byte 16. The gap from byte 10 to 15 reads as zeros, and the file grows to
  // 16 + 4 = 20 bytes.
  EXPECT_EQ(PutRecord(file, 5, "EEEE"), dosOk);
  uint32_t length = 0;
  EXPECT_EQ(RecordFileLength(file, length), dosOk);
  EXPECT_EQ(length, 20u);
  CloseRecords(file);
  EXPECT_EQ(Content("nodes.dat"), std::string("AAAABBBBCC\0\0\0\0\0\0EEEE", 20));

  // A file opened for writing is made when missing; one opened for reading is not.
  EXPECT_EQ(OpenRecords(file, "C:\\NEW.DAT", 64, openRead | shareDenyNone), dosFileNotFound);
  EXPECT_EQ(OpenRecords(file, "C:\\NEW.DAT", 64, openReadWrite | shareDenyNone), dosOk);
  CloseRecords(file);
  EXPECT_TRUE(fs::exists(root + "/NEW.DAT"));
}

TEST_F(DosFiles, LocksBelongToTheirHandle) {
  Make("nodes.dat", std::string(106, ' '));
  // Without retries each expected conflict is reported at once.
  SetRetries(0, 0);
  // Two opens of one file in the same process: locks are kept per open, so the two get in each
  // other's way as two programs would.
  RecordFile first, second;
  ASSERT_EQ(OpenRecords(first, "C:\\NODES.DAT", 53, openReadWrite | shareDenyNone), dosOk);
  ASSERT_EQ(OpenRecords(second, "C:\\NODES.DAT", 53, openReadWrite | shareDenyNone), dosOk);
  EXPECT_EQ(LockRecord(first, 1), dosOk);
  EXPECT_EQ(LockRecord(first, 1), dosLockViolation);   // overlaps its own lock
  EXPECT_EQ(LockRecord(second, 1), dosLockViolation);  // another open's lock
  EXPECT_EQ(LockRecord(second, 2), dosOk);
  // Record 1 covers bytes 0 to 52. An unlock must name the same range as the lock; part of it is
  // refused.
  EXPECT_EQ(DosUnlock(first.handle, 0, 20), dosLockViolation);  // not the range locked
  EXPECT_EQ(UnlockRecord(first, 1), dosOk);
  EXPECT_EQ(UnlockRecord(first, 1), dosLockViolation);
  EXPECT_EQ(LockRecord(second, 1), dosOk);
  CloseRecords(second);  // closing releases its locks
  // Record 2 was locked through second and not unlocked, so this succeeds only because the close
  // let it go.
  EXPECT_EQ(LockRecord(first, 2), dosOk);
  CloseRecords(first);
}

// The other process lets go, and has ended, at the first wait before a retry: the request it
// met is refused once, then granted at the retry.
OtherProcess* lettingGo = nullptr;

// Runs inside the layer's wait. Finish returns only once the child has ended, so its lock is gone
// before the next try. The hook then takes itself out, as a second run would find no process to
// finish.
void LetGoNow() {
  lettingGo->Finish();
  lettingGo = nullptr;
  SetBeforeSharingRetryHook(nullptr);
}

// The pointer is set before the hook that uses it. Call LetGoneAtRetry afterwards, while the
// process object still exists.
void LetGoAtFirstRetry(OtherProcess& other) {
  lettingGo = &other;
  SetBeforeSharingRetryHook(LetGoNow);
}

// True if the hook ran. If it did not, the pointer and the hook are cleared here, so neither
// reaches into a later test with a process that is gone.
bool LetGoneAtRetry() {
  const bool gone = lettingGo == nullptr;
  lettingGo = nullptr;
  SetBeforeSharingRetryHook(nullptr);
  return gone;
}

TEST_F(DosFiles, LockHeldByAnotherProcessIsRetriedThenFails) {
  Make("nodes.dat", std::string(106, ' '));
  const std::string hostFile = root + "/nodes.dat";
  OtherProcess bbs([&] {
    // The child opens the file itself: a lock taken with F_OFD_SETLK belongs to the open file, not
    // to the process.
    const int fd = open(hostFile.c_str(), O_RDWR);
    // The braces zero the remaining fields; F_OFD_SETLK requires l_pid to be 0.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // With records of 53 bytes this is the second one, bytes 53 to 105, so record 1 stays free.
    lock.l_start = 53;
    lock.l_len = 53;
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0) _exit(1);
  });
  ASSERT_TRUE(bbs.Taken());
  RecordFile file;
  ASSERT_EQ(OpenRecords(file, "C:\\NODES.DAT", 53, openReadWrite | shareDenyNone), dosOk);
  // Two retries with a short delay: a lock that is held throughout is still refused after them.
  SetRetries(2, 1);
  EXPECT_EQ(LockRecord(file, 2), dosLockViolation);
  EXPECT_EQ(LockRecord(file, 1), dosOk);
  EXPECT_EQ(UnlockRecord(file, 1), dosOk);

  LetGoAtFirstRetry(bbs);
  // The first try meets the lock, the hook ends the child during the wait, and the retry gets the
  // lock.
  EXPECT_EQ(LockRecord(file, 2), dosOk);
  EXPECT_TRUE(LetGoneAtRetry());
  EXPECT_EQ(UnlockRecord(file, 2), dosOk);
  CloseRecords(file);
}

// A conflict is tried again as often as the setting says, and no more: the waits between the
// tries are counted, not timed. The other open lets go at the wait given (0: never).
int retryWaits = 0;
// The count is raised before it is compared, so 0 matches no wait and means that the lock is kept.
int releaseAtWait = 0;
// Kept here because the hook takes no arguments.
int otherFd = -1;

// Serves both as counter and as the rival that gives way: it counts each wait and drops the other
// descriptor's lock at the chosen one.
void CountRetryWait() {
  if (++retryWaits != releaseAtWait) return;
  // Start and length stay zero, and a length of 0 reaches to the end of the file, so the whole
  // file is unlocked.
  struct flock unlock {};
  unlock.l_type = F_UNLCK;
  unlock.l_whence = SEEK_SET;
  fcntl(otherFd, F_OFD_SETLK, &unlock);  // its lock and its sharing marks
}

TEST_F(DosFiles, AConflictIsRetriedAsOftenAsTheSettingSays) {
  Make("nodes.dat", std::string(106, ' '));
  const std::string hostFile = root + "/nodes.dat";
  // The waits equal the retries when nobody lets go. Let go at the third wait, the first three
  // tries fail and the fourth succeeds after three waits. The row with 65535 uses the largest
  // 16-bit count, with no delay so that it stays quick.
  const struct {
    const char* name;
    uint16_t retries;
    uint16_t delayCount;
    int releaseAt;
    uint16_t error;
    int waits;
  } cases[] = {
      {"held throughout", 5, 2, 0, dosLockViolation, 5},
      {"let go at the third wait", 5, 2, 3, dosOk, 3},
      {"no retries", 0, 2, 0, dosLockViolation, 0},
      {"the most retries, let go at the last", 65535, 0, 65535, dosOk, 65535},
  };
  SetBeforeSharingRetryHook(CountRetryWait);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new descriptor for each case, since some cases drop the lock on the way.
    otherFd = open(hostFile.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 53;
    lock.l_len = 53;
    ASSERT_EQ(fcntl(otherFd, F_OFD_SETLK, &lock), 0);
    RecordFile file;
    ASSERT_EQ(OpenRecords(file, "C:\\NODES.DAT", 53, openRead | shareDenyNone), dosOk);
    SetRetries(c.retries, c.delayCount);
    retryWaits = 0;
    releaseAtWait = c.releaseAt;
    // A shared lock is enough to meet the conflict, because the other descriptor holds a write
    // lock on the same 53 bytes.
    EXPECT_EQ(LockRecordShared(file, 2), c.error);
    EXPECT_EQ(retryWaits, c.waits);
    CloseRecords(file);
    close(otherFd);
  }

  // A sharing conflict at the open, the same.
  uint16_t denying = 0, handle = 0;
  // The first handle denies everything, so a second open in the same process is refused as well.
  ASSERT_EQ(DosOpen("C:\\NODES.DAT", openRead | shareDenyAll, denying), dosOk);
  SetRetries(4, 1);
  retryWaits = 0;
  // With 0 the hook only counts; otherFd is already closed and must not be used here.
  releaseAtWait = 0;
  EXPECT_EQ(DosOpen("C:\\NODES.DAT", openRead | shareDenyNone, handle), dosSharingViolation);
  EXPECT_EQ(retryWaits, 4);
  DosClose(denying);
  SetBeforeSharingRetryHook(nullptr);
}

TEST_F(DosFiles, SharedLocksKeepOutOnlyExclusiveOnes) {
  Make("node.dab", std::string(30, '\0'));
  SetRetries(0, 0);
  RecordFile first, second;
  ASSERT_EQ(OpenRecords(first, "C:\\NODE.DAB", 15, openRead | shareDenyNone), dosOk);
  // Opened for writing too, because this handle asks for exclusive locks further down.
  ASSERT_EQ(OpenRecords(second, "C:\\NODE.DAB", 15, openReadWrite | shareDenyNone), dosOk);
  EXPECT_EQ(LockRecordShared(first, 1), dosOk);
  EXPECT_EQ(LockRecordShared(first, 1), dosLockViolation);  // overlaps its own lock
  EXPECT_EQ(LockRecordShared(second, 1), dosOk);
  // Its own shared lock goes first: a lock overlapping its own would be refused anyway, and the
  // next line must fail on the first handle's lock alone.
  EXPECT_EQ(UnlockRecord(second, 1), dosOk);
  EXPECT_EQ(LockRecord(second, 1), dosLockViolation);
  EXPECT_EQ(UnlockRecord(first, 1), dosOk);
  EXPECT_EQ(LockRecord(second, 1), dosOk);
  EXPECT_EQ(LockRecordShared(first, 1), dosLockViolation);
  // Record 2 is free; the exclusive lock covers just the 15 bytes of record 1.
  EXPECT_EQ(LockRecordShared(first, 2), dosOk);
  CloseRecords(first);
  CloseRecords(second);
}

TEST_F(DosFiles, WholeFileLockWaitsForAnotherProcessesExclusiveOne) {
  Make("instance.dat", "instances");
  const std::string hostFile = root + "/instance.dat";
  OtherProcess bbs([&] {
    const int fd = open(hostFile.c_str(), O_RDWR);
    // With LOCK_NB a child that cannot get the lock ends at once and does not keep the parent
    // waiting for its report.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) _exit(1);
  });
  ASSERT_TRUE(bbs.Taken());
  uint16_t handle, other;
  // The whole-file lock does not hinder the open; it is met only when a lock of the same kind is
  // asked for.
  ASSERT_EQ(DosOpen("C:\\INSTANCE.DAT", openRead | shareDenyNone, handle), dosOk);
  SetRetries(2, 1);
  EXPECT_EQ(DosLockFileShared(handle), dosLockViolation);
  EXPECT_EQ(DosUnlockFile(handle), dosLockViolation);  // holds none
  EXPECT_EQ(DosLock(handle, 0, 4), dosOk) << "byte ranges are another kind of lock";
  EXPECT_EQ(DosUnlock(handle, 0, 4), dosOk);

  LetGoAtFirstRetry(bbs);
  // Refused at the first try, then granted once the hook has ended the child.
  EXPECT_EQ(DosLockFileShared(handle), dosOk);
  EXPECT_TRUE(LetGoneAtRetry());
  EXPECT_EQ(DosLockFileShared(handle), dosLockViolation);  // one at a time
  ASSERT_EQ(DosOpen("C:\\INSTANCE.DAT", openRead | shareDenyNone, other), dosOk);
  EXPECT_EQ(DosLockFileShared(other), dosOk) << "shared locks share";
  // Closed with its lock still held; the exclusive lock below also shows that the close let it go.
  DosClose(other);
  EXPECT_EQ(DosUnlockFile(handle), dosOk);
  const int fd = open(hostFile.c_str(), O_RDWR);
  // An exclusive lock succeeds only if neither of the two handles left a shared one behind.
  EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << "all let go";
  close(fd);
  DosClose(handle);
}

TEST_F(DosFiles, SharingModesConflict) {
  Make("shared.dat", "data");
  SetRetries(0, 0);
  // The second open is refused when either side denies an access that the other one uses; denying
  // something nobody does is no conflict. Two opens that write and deny reading live together,
  // while one that writes and one that reads, both denying reading, do not, because the first
  // denies what the second does.
  const struct {
    const char* name;
    uint8_t first;
    uint8_t second;
    uint16_t error;
  } cases[] = {
      {"deny write, then write", openRead | shareDenyWrite, openWrite | shareDenyNone,
       dosSharingViolation},
      {"deny write, then read", openRead | shareDenyWrite, openRead | shareDenyNone, dosOk},
      {"writer open, then deny write", openReadWrite | shareDenyNone, openRead | shareDenyWrite,
       dosSharingViolation},
      {"deny read, then read", openWrite | shareDenyRead, openRead | shareDenyNone,
       dosSharingViolation},
      {"deny read, then write", openWrite | shareDenyRead, openWrite | shareDenyNone, dosOk},
      {"reader open, then deny read", openRead | shareDenyNone, openWrite | shareDenyRead,
       dosSharingViolation},
      {"deny all, then read", openRead | shareDenyAll, openRead | shareDenyNone,
       dosSharingViolation},
      {"compatibility as deny none", openReadWrite | shareCompatibility,
       openReadWrite | shareCompatibility, dosOk},
      {"two readers", openRead | shareDenyNone, openRead | shareDenyNone, dosOk},
      {"two writers", openWrite | shareDenyNone, openReadWrite | shareDenyNone, dosOk},
      {"two deny read, neither reading", openWrite | shareDenyRead, openWrite | shareDenyRead,
       dosOk},
      {"two deny write, neither writing", openRead | shareDenyWrite, openRead | shareDenyWrite,
       dosOk},
      {"deny read and read, then the same", openRead | shareDenyRead, openRead | shareDenyRead,
       dosSharingViolation},
      {"deny read and write, then deny read and read", openWrite | shareDenyRead,
       openRead | shareDenyRead, dosSharingViolation},
      {"deny all, then deny all", openRead | shareDenyAll, openRead | shareDenyAll,
       dosSharingViolation},
      {"deny write, then deny all", openRead | shareDenyWrite, openRead | shareDenyAll,
       dosSharingViolation},
      {"a writer denying write, then a reader denying read", openWrite | shareDenyWrite,
       openRead | shareDenyRead, dosOk},
      {"deny all, then deny write", openRead | shareDenyAll, openRead | shareDenyWrite,
       dosSharingViolation},
  };
  for (const auto& c : cases) {
    // The pair shares one file, and both handles are closed after the check so that the next pair
    // meets no leftover sharing mode.
    SCOPED_TRACE(c.name);
    uint16_t first = 0, second = 0;
    ASSERT_EQ(DosOpen("C:\\SHARED.DAT", c.first, first), dosOk);
    EXPECT_EQ(DosOpen("C:\\SHARED.DAT", c.second, second), c.error);
    DosClose(first);
    DosClose(second);
  }
}

TEST_F(DosFiles, SharingModeHoldsAgainstAnotherProcess) {
  Make("pcboard.sys", "caller");
  // The fork copies the drive setup, so C: is the same folder in the child. The handle stays open
  // until the child ends.
  OtherProcess node([] {
    uint16_t handle;
    if (DosOpen("C:\\PCBOARD.SYS", openRead | shareDenyWrite, handle) != dosOk) _exit(1);
  });
  ASSERT_TRUE(node.Taken());
  SetRetries(1, 1);
  uint16_t handle;
  EXPECT_EQ(DosOpen("C:\\PCBOARD.SYS", openReadWrite | shareDenyNone, handle), dosSharingViolation);
  EXPECT_EQ(DosCreate("C:\\PCBOARD.SYS", handle), dosSharingViolation);
  EXPECT_EQ(Content("pcboard.sys"), "caller");  // a refused create truncates nothing
  // The child denies only writing, so another reader may open the file.
  ASSERT_EQ(DosOpen("C:\\PCBOARD.SYS", openRead | shareDenyNone, handle), dosOk);
  DosClose(handle);
  // Finish waits for the child's end, so its handle is closed before the next open; with Release
  // alone the two would race.
  node.Finish();
  ASSERT_EQ(DosOpen("C:\\PCBOARD.SYS", openReadWrite | shareDenyNone, handle), dosOk);
  DosClose(handle);
}

// A replacement takes the old file's place whole, only when committed, and leaves nothing
// beside it either way.
TEST_F(DosFiles, ReplacementTakesThePlaceOfTheOldFileWhenCommitted) {
  Make("bbs/door.sys", "old\r\n");
  // A mode set on purpose, to see that the replacement takes over the old file's permissions.
  fs::permissions(root + "/bbs/door.sys", fs::perms(0640));
  fs::create_symlink("bbs/door.sys", root + "/link.sys");
  const struct {
    const char* name;
    const char* dosPath;
    bool commit;
    const char* expected;
  } cases[] = {
      {"thrown away", "C:\\BBS\\DOOR.SYS", false, "old\r\n"},
      {"committed, matched without regard to case", "C:\\BBS\\DOOR.SYS", true, "new\r\n"},
      {"through a symbolic link", "C:\\LINK.SYS", true, "newer\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = Content("bbs/door.sys");
    TextFile file;
    // Replace mode writes to a copy beside the file, so the old content must stay readable until
    // the commit.
    ASSERT_EQ(OpenText(file, c.dosPath, TextMode::replace, shareCompatibility), dosOk);
    EXPECT_EQ(WriteText(file, c.expected), dosOk);
    EXPECT_EQ(Content("bbs/door.sys"), before) << "untouched until committed";
    if (c.commit) {
      // Closing through CloseText is what commits the copy, so its result has to be checked.
      EXPECT_EQ(CloseText(file), dosOk);
    } else {
      // Closing the bare handle goes round CloseText, so nothing is committed and the copy is
      // dropped.
      DosClose(file.handle);
    }
    EXPECT_EQ(Content("bbs/door.sys"), c.expected);
    EXPECT_EQ(fs::status(root + "/bbs/door.sys").permissions() & fs::perms::all, fs::perms(0640));
    // It is the file behind the link that is replaced; the link keeps its place.
    EXPECT_TRUE(fs::is_symlink(root + "/link.sys"));
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(root + "/bbs")) files += entry.exists();
    EXPECT_EQ(files, 1u) << "nothing left beside the file";
  }
  // A name with no old file works too, and the explicit length carries the zero byte through.
  EXPECT_EQ(ReplaceWholeFile("C:\\BBS\\NEW.SYS", std::string("a\0b", 3)), dosOk);
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile("C:\\BBS\\NEW.SYS", bytes));
  EXPECT_EQ(bytes, std::string("a\0b", 3));
}

TEST_F(DosFiles, ReplacementKeepsTheOldFilesSharingModes) {
  Make("door.sys", "caller");
  OtherProcess bbs([] {
    uint16_t handle;
    if (DosOpen("C:\\DOOR.SYS", openRead | shareDenyWrite, handle) != dosOk) _exit(1);
  });
  ASSERT_TRUE(bbs.Taken());
  SetRetries(1, 1);
  // The new content goes to a copy, yet the old file's sharing mode counts as it would for writing
  // in place: the other program denies writing, so the replacement is refused.
  EXPECT_EQ(ReplaceWholeFile("C:\\DOOR.SYS", "door"), dosSharingViolation);
  EXPECT_EQ(Content("door.sys"), "caller");
  bbs.Finish();
  EXPECT_EQ(ReplaceWholeFile("C:\\DOOR.SYS", "door"), dosOk);
  EXPECT_EQ(Content("door.sys"), "door");
}

// The copy being written is never more open to others than the file it replaces, from the
// moment it exists, whatever the umask.
TEST_F(DosFiles, AReplacementIsPrivateBeforeItsFirstByte) {
  const struct {
    const char* name;
    int oldMode;  // -1: no old file
    int copyMode;
  } cases[] = {
      {"a private file", 0600, 0600},
      {"a file the group may read", 0640, 0640},
      {"a new file", -1, 0600},
  };
  // With an umask of 0 the host removes no permission bits, so the modes seen below are the ones
  // the layer asked for. The umask belongs to the whole process and is put back at the end.
  const mode_t umaskBefore = umask(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(root + "/pcboard.sys");
    if (c.oldMode >= 0) {
      Make("pcboard.sys", "PASSWORD");
      fs::permissions(root + "/pcboard.sys", fs::perms(c.oldMode));
    }
    uint16_t handle = 0;
    ASSERT_EQ(DosCreateReplacement("C:\\PCBOARD.SYS", handle), dosOk);
    int copies = 0;
    for (const auto& entry : fs::directory_iterator(root)) {
      // The copy is found by its name, the old name between two dots and then more. The search
      // from position 0 tests only for that beginning.
      if (entry.path().filename().string().rfind(".pcboard.sys.", 0) != 0) continue;
      ++copies;
      EXPECT_EQ(int(entry.status().permissions() & fs::perms::all), c.copyMode);
    }
    // If no copy were found, the loop above would have checked nothing.
    EXPECT_EQ(copies, 1);
    uint16_t done = 0;
    // Written only after the modes were checked, so the test sees the copy as it is before its
    // first byte.
    EXPECT_EQ(DosWrite(handle, "SECRET", 6, done), dosOk);
    EXPECT_EQ(DosCommitReplacement(handle), dosOk);
    // The commit must not widen the mode: an old file's is kept, and a new file stays at 0600.
    EXPECT_EQ(int(fs::status(root + "/pcboard.sys").permissions() & fs::perms::all),
              c.oldMode >= 0 ? c.oldMode : 0600);
  }
  umask(umaskBefore);
}

// What a program killed while writing a replacement left beside the file goes at the next
// commit: only copies of that file's own naming, older than this run, that nobody holds.
TEST_F(DosFiles, TheNextCommitRemovesWhatAKilledWriteLeft) {
  Make("pcb/door.sys", "old");
  const std::string folder = root + "/pcb/";
  // An hour back puts these copies before the start of this run.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  // A leftover goes only if its name fits, it is older than this run and nobody holds it. One
  // digit and six digits fit; seven digits, a letter among them or another spelling of the file
  // name do not.
  const struct {
    const char* name;
    bool older, held;
    bool removed;
  } cases[] = {
      {".door.sys.123456", true, false, true},
      {".door.sys.7", true, false, true},
      {".door.sys.42", true, true, false},        // another run is writing it
      {".door.sys.1234567", true, false, false},  // not a name the door makes
      {".door.sys.12x", true, false, false},
      {".DOOR.SYS.12", true, false, false},   // another file's
      {".door.sys.99", false, false, false},  // made during this run
  };
  for (const auto& c : cases) {
    Make("pcb/" + std::string(c.name), "half");
    if (c.older) fs::last_write_time(folder + c.name, old);
  }
  fs::create_symlink("door.sys", folder + ".door.sys.5");  // a link is never a copy
  // Plays another run in the middle of writing its copy: the lock on it is the only sign that it
  // is still in use.
  OtherProcess writer([&] {
    const int fd = open((folder + ".door.sys.42").c_str(), O_RDWR);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
  });
  ASSERT_TRUE(writer.Taken());
  // This run began after the copies made "during" it: their time stands after its start.
  fs::last_write_time(folder + ".door.sys.99",
                      fs::file_time_type::clock::now() + std::chrono::hours(1));
  // The removal happens as part of an ordinary successful replacement; nothing else is called for
  // it.
  EXPECT_EQ(ReplaceWholeFile("C:\\PCB\\DOOR.SYS", "new"), dosOk);
  for (const auto& c : cases) {
    EXPECT_EQ(fs::exists(folder + c.name), !c.removed) << c.name;
  }
  EXPECT_TRUE(fs::is_symlink(folder + ".door.sys.5"));
  EXPECT_EQ(Content("pcb/door.sys"), "new");
  writer.Finish();
}

// The names the lookup listed are the folder's own only when no link led there; through one,
// the folder is read itself, and a leftover goes all the same.
TEST_F(DosFiles, ALeftoverGoesWhenALinkLedToItsFolder) {
  Make("pcb/door.sys", "old");
  Make("pcb/.door.sys.12", "half");
  fs::last_write_time(root + "/pcb/.door.sys.12",
                      fs::file_time_type::clock::now() - std::chrono::hours(1));
  // The link is relative and stays inside the drive, so the replacement is allowed to go through
  // it.
  fs::create_directory_symlink("pcb", root + "/link");
  EXPECT_EQ(ReplaceWholeFile("C:\\LINK\\DOOR.SYS", "new"), dosOk);
  // Checked in the real folder: the leftover must go there although the path named the link.
  EXPECT_FALSE(fs::exists(root + "/pcb/.door.sys.12"));
  EXPECT_EQ(Content("pcb/door.sys"), "new");
}

}  // namespace

}  // namespace quillon
