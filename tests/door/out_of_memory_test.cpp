// Memory that runs out ends the door through its failure path: the words on the local screen,
// exit code 1, and once the session exists the drop file written back.
#include "door/out_of_memory.h"

#include <cstdio>
#include <limits>
#include <new>
#include <vector>

#include "door/exit_door.h"
#include "door/session_failure.h"
#include "dropfiles/door_sys.h"
#include "tests/door/door_fixture.h"
#include "tests/dropfiles/drop_lines.h"
#include "tests/output/output_fixture.h"

namespace quillon {

namespace {

using ::testing::ExitedWithCode;

// A request no host grants: the whole address space. (Half of a vector's largest, as asked
// before, is 1 GiB with 32-bit pointers, which armhf grants.)
void* volatile granted = nullptr;
void AskTooMuch() {
  volatile size_t everything = std::numeric_limits<size_t>::max();
  granted = ::operator new(everything);
}

// A local caller's DOOR.SYS with 45 minutes left (line 19).
// clang-format off
const std::vector<std::string> doorSysLines = {
    "COM0:", "0", "8", "3", "N", "Y", "N", "Y", "N", "JANE DOE", "Springfield, IL",
    "555-1234", "555-9876", "SECRET", "110", "42", "12/23/26", "2700", "45", "GR", "24", "N",
    "ABC", "5", "12/31/99", "417", "Z", "3", "17", "123456", "9999999",
};
// clang-format on

// On stderr as the program ends: the local screen's first row and the drop file's minutes.
void ReportEnd() {
  std::string screen = OutputTest::RowText(1);
  screen.erase(screen.find_last_not_of(' ') + 1);
  std::string written;
  ReadWholeFile("C:\\DOOR.SYS", written);
  for (int line = 1; line < 19 && !written.empty(); ++line)
    written.erase(0, written.find('\n') + 1);
  const std::string minutes = written.substr(0, written.find('\r'));
  std::fprintf(stderr, "screen: %s\nminutes: %s\n", screen.c_str(), minutes.c_str());
}

class OutOfMemory : public DoorTest {};

TEST_F(OutOfMemory, EndsTheDoorWithItsWordsAndTheDropFileWrittenBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's allocator ends the program itself, before operator new asks";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Make("DOOR.SYS", Joined(doorSysLines));
  doorConfig.dropFilePath = "C:\\DOOR.SYS";
  doorConfig.bbsType = BbsType::DOORSYS;
  StartSessionClock();
  callerSession.endMinute = SessionMinute() + 7;
  // Before the session exists nothing is written back; after, the caller's time is.
  for (const bool session : {false, true}) {
    EXPECT_EXIT(
        {
          AddEndRoutine(ReportEnd);
          EndDoorWhenMemoryRunsOut(1 << 16);
          if (session) NoteSessionStarted();
          AskTooMuch();
        },
        ExitedWithCode(1),
        std::string("screen: Out of memory!\nminutes: ") + (session ? " 7 " : "45"))
        << (session ? "in the session" : "before it");
  }
}

}  // namespace

}  // namespace quillon
