// The path cache answers every lookup as the resolver does with the host asked afresh, before
// and after each change the DOS layer makes on disk.
#include "platform/dos/path_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/dos_kernel.h"
#include "platform/dos/path_resolver.h"
#include "platform/dos/text_file.h"
#include "tests/temp_folder.h"

namespace quillon {

namespace {

namespace fs = std::filesystem;

// Names in several cases, a folder reached through a link, a second drive, and a current
// folder below the root of drive C.
class PathCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearVectors();
    // CALLER.1 and caller.1 are two files on a host that tells case apart, so a lookup has to
    // choose between them, and deleting one changes what the other spellings find.
    for (const char* file : {"pcb/CALLER.1", "pcb/caller.1", "pcb/Caller.2", "pcb/news",
                             "Doors/Who/door.cfg", "elsewhere/Msgs.Dat", "d/NODES.DAT"}) {
      drive.Write(file, "x");
    }
    // LINK leads to a folder of another name, so the path a lookup returns and the place it really
    // lies differ; FolderReal compares the second.
    fs::create_directory_symlink(drive / "elsewhere", drive / "link");
    const fs::path before = fs::current_path();
    // The host's current folder at the time of InstallDos becomes the current folder of drive C,
    // which the relative lookups such as DOOR.CFG and ..\..\PCB\NEWS start from. It belongs to the
    // whole process, so it is put back at once for the other tests.
    fs::current_path(drive / "Doors/Who");
    InstallDos("", {{'C', drive.Path().string()}, {'D', drive / "d"}});
    fs::current_path(before);
  }

  TempDosDrive drive{"quillon-paths"};
};

// The order matters: result k of EveryLookup belongs to entry k, and ExpectSame names a failure by
// that index. Several names, such as NEW.TXT and FRESH.SYS, exist only after some step below, so
// the same entry is asked both as missing and as present.
const char* const lookups[] = {
    "C:\\PCB\\CALLER.1",
    "C:\\PCB\\caller.1",
    "C:\\pcb\\CaLLeR.1",
    "C:\\PCB\\CALLER.2",
    "c:/Pcb\\caller.2",
    "C:\\PCB\\NEWS.",
    "C:\\PCB\\NEW.TXT",
    "C:\\PCB\\new.txt",
    "C:\\PCB\\FRESH.SYS",
    "C:\\PCB\\.\\\\Made.Txt",
    "C:\\NOPE\\X",
    "C:\\nope\\x",
    "C:\\LINK\\msgs.dat",
    "C:\\LINK\\..\\PCB\\NEWS",
    "C:\\PCB\\..\\..\\X",
    "C:\\..\\PCB",
    "DOOR.CFG",
    "..\\..\\PCB\\NEWS",
    "C:door.cfg",
    "\\DOORS\\WHO",
    "D:NODES.DAT",
    "D:\\nodes.dat",
    "D:\\..\\..\\NODES.DAT",
    "C:\\PCB\\",
    "C:",
    "Q:\\X",
    "",
};

struct Lookup {
  std::string host;
  uint16_t error;
  std::string folderReal;  // where the host path's folder lies after every link; "" for none
};

// Cuts the last part off the host path and follows the rest, through the cache or by a fresh walk.
// A path ending in link/Msgs.Dat asks for the folder link, whose real place ends in elsewhere. A
// path without a slash, or with only the leading one, has no folder to ask for.
std::string FolderReal(const std::string& host, bool cached) {
  const size_t slash = host.rfind('/');
  if (slash == std::string::npos || slash == 0) return "";
  const std::string folder = host.substr(0, slash);
  int links = 0;
  bool outside = false;
  const std::shared_ptr<const HostFolder> found =
      cached ? ThePathCache().FolderAt(folder, links, outside)
             : WalkToFolder(folder, links, outside);
  // "outside" is kept apart from "", so that two lookups failing for different reasons do not
  // compare equal.
  return found ? found->real : outside ? "outside" : "";
}

// Runs the whole table through one of the two ways. Both fill the same struct, so the results can
// be compared entry by entry; the HostNames for the fresh way is made anew on each call.
std::vector<Lookup> EveryLookup(bool cached) {
  std::vector<Lookup> found;
  HostNames host;
  for (const char* dosPath : lookups) {
    Lookup lookup;
    lookup.host =
        cached ? HostPath(dosPath, lookup.error) : ResolveDosPath(dosPath, host, lookup.error);
    lookup.folderReal = FolderReal(lookup.host, cached);
    found.push_back(lookup);
  }
  return found;
}

void ExpectSame(const std::vector<Lookup>& cached, const std::vector<Lookup>& fresh) {
  // The sizes must agree before the loop indexes both vectors and the table with the same k.
  ASSERT_EQ(cached.size(), fresh.size());
  for (size_t k = 0; k < cached.size(); ++k) {
    SCOPED_TRACE(lookups[k]);
    EXPECT_EQ(cached[k].host, fresh[k].host);
    EXPECT_EQ(cached[k].error, fresh[k].error);
    EXPECT_EQ(cached[k].folderReal, fresh[k].folderReal);
  }
}

// Closes the handle straight away, since only the change on disk matters here, and no open file is
// left to disturb a later delete.
uint16_t Create(const char* dosPath) {
  uint16_t handle = 0;
  const uint16_t error = DosCreate(dosPath, handle);
  if (error == dosOk) DosClose(handle);
  return error;
}

TEST_F(PathCacheTest, AnswersAsTheHostAskedAfreshAfterEachChange) {
  // The steps run in this order on one disk, each starting from what the ones before left: the
  // last deletes need the files made earlier. The first changes nothing and checks the cache on
  // the untouched folders.
  const struct {
    const char* what;
    std::function<uint16_t()> change;
  } steps[] = {
      {"nothing yet", [] { return dosOk; }},
      {"a file made", [] { return Create("C:\\PCB\\new.txt"); }},
      {"the same name made in another case: the one file emptied",
       [] { return Create("C:\\PCB\\NEW.TXT"); }},
      {"a file deleted beside one in another case", [] { return DosDelete("C:\\PCB\\CALLER.1"); }},
      {"the other deleted", [] { return DosDelete("C:\\PCB\\caller.1"); }},
      {"a file opened and made",
       [] {
         uint16_t handle = 0;
         const uint16_t error =
             DosOpenOrCreate("C:\\PCB\\MADE.TXT", openReadWrite | shareDenyNone, false, handle);
         DosClose(handle);
         return error;
       }},
      {"a file made by a replacement, renamed into place",
       [] { return ReplaceWholeFile("C:\\PCB\\fresh.sys", "r"); }},
      {"a file replaced in place", [] { return ReplaceWholeFile("C:\\PCB\\Caller.2", "r"); }},
      {"a file made through a linked folder",
       [] { return ReplaceWholeFile("C:\\LINK\\NEW.DAT", "r"); }},
      {"a file made in a folder not yet listed", [] { return Create("D:\\NEW.DAT"); }},
      {"the made ones deleted again",
       [] {
         for (const char* made :
              {"C:\\PCB\\NEW.TXT", "C:\\PCB\\MADE.TXT", "C:\\PCB\\FRESH.SYS", "D:\\NEW.DAT"}) {
           // Stops at the first failure and hands its error on, so the step fails with the real
           // cause.
           if (const uint16_t error = DosDelete(made); error != dosOk) return error;
         }
         return dosOk;
       }},
      {"another drive selected", [] { return DosSelectDrive('D'); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // A failed change ends the test, since the later steps build on it.
    ASSERT_EQ(step.change(), dosOk);
    // Twice through the cache: once as it stood after the change, once as it is when warm.
    for (int round = 0; round < 2; ++round) ExpectSame(EveryLookup(true), EveryLookup(false));
  }
}

// Lookup after lookup in one folder, each a change between: the last folder's shortcut and
// the kept listing follow every one.
TEST_F(PathCacheTest, FollowsChangesBetweenLookupsInOneFolder) {
  HostNames host;
  uint16_t cachedError = 0, freshError = 0;
  for (int k = 0; k < 20; ++k) {
    // k % 3 picks the name and k % 2 the case of its extension: k = 0 makes N0.txt, k = 1 N1.TXT,
    // k = 3 comes back to N0 as N0.TXT.
    const std::string made = "C:\\PCB\\N" + std::to_string(k % 3) + (k % 2 ? ".TXT" : ".txt");
    SCOPED_TRACE(made);
    // The delete at k always finds its file: k - 3 gives the same name and is a turn that creates,
    // as with N0 made at 0 and deleted at 3, or N1 made at 4 and deleted at 7.
    if (k % 4 == 3) {
      ASSERT_EQ(DosDelete(made), dosOk);
    } else {
      ASSERT_EQ(Create(made.c_str()), dosOk);
    }
    for (const std::string& dosPath :
         {made, std::string("C:\\PCB\\n1.TXT"), std::string("C:\\pcb\\N2.txt")}) {
      EXPECT_EQ(HostPath(dosPath, cachedError), ResolveDosPath(dosPath, host, freshError));
      EXPECT_EQ(cachedError, freshError);
    }
  }
}

}  // namespace

}  // namespace quillon
