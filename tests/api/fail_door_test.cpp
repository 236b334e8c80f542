// A door's failure: on both screens, in the run's report, exit code 1.
#include "quillon/api/fail_door.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "door/session_failure.h"
#include "quillon/door.h"
#include "quillon/files.h"
#include "tests/remote/input_fixture.h"

namespace quillon {

namespace {

// Lets a door fail inside gtest death tests and judges it by the exit code and by what reaches
// stderr. The child process ends in FailDoor, so its screens can be seen only through an end
// routine that prints them on the way out. One test fails within a remote session, the other
// before a session has started.
class FailDoorTest : public InputTest {};

void ReportBothScreens() {
  std::fprintf(stderr, "local [%s] caller [%s] failure [%s]\n",
               OutputTest::RowText(1).substr(0, 30).c_str(), callerLine->TakeSent().c_str(),
               LastFailure().c_str());
}

TEST_F(FailDoorTest, OnBothScreensShownLiterally) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  StartRemoteSession();
  NoteSessionStarted();
  // The message is 18 characters and the local row is cut at 30, so blanks follow it in the
  // pattern; a dot there stands for the backslash. The caller's copy ends with a bell and a new
  // line.
  EXPECT_EXIT(
      {
        AddEndRoutine(ReportBothScreens);
        DrainOutput();
        callerLine->TakeSent();
        quillon::FailDoor("No C:\\ONE@CLS@.DAT");
      },
      testing::ExitedWithCode(doorFailedExitCode),
      "local \\[No C:.ONE@CLS@.DAT +\\] caller \\[.*No C:.ONE@CLS@.DAT\x07\r\n.*\\] "
      "failure \\[No C:.ONE@CLS@.DAT\\]");
}

TEST_F(FailDoorTest, BeforeTheSessionOnTheSysopsScreenAlone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        AddEndRoutine(
            [] { std::fprintf(stderr, "local [%s]\n", OutputTest::CallerScreen().c_str()); });
        quillon::FailDoor("No setup");
      },
      testing::ExitedWithCode(doorFailedExitCode), "local \\[(.|\n)*No setup");
}

}  // namespace

}  // namespace quillon
