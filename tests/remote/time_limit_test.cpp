// The caller's time limit: the warnings, the end of the door and the chat credit.
#include "remote/time_limit.h"

#include <cstdio>
#include <string>
#include <vector>

#include "dropfiles/caller_session.h"
#include "output/output_state.h"
#include "platform/dos/dos.h"
#include "tests/output/output_fixture.h"

namespace quillon {

namespace {

using TimeLimitTest = OutputTest;

const std::string fiveMinutes = "You have 5 minutes remaining.";
const std::string threeMinutes = "You have 3 minutes remaining.";
const std::string oneMinute = "You have 1 minute remaining.";
const std::string timeUp = "Sorry, but your time is up!";

void Check(const std::vector<float>& minutes) {
  for (float m : minutes) CheckTimeLimit(m);
}

// The match is on the exact minute: {6, 4, 3} passes over 5, so only the warning for 3 comes. In
// {6, 5, 5, 4} the second 5 prints nothing, as the last warning was for that same minute.
TEST_F(TimeLimitTest, EachWarningOnceAtItsMinute) {
  struct Case {
    std::vector<float> minutes;
    int five, three, one;
  };
  const Case cases[] = {
      {{6, 5, 5, 4}, 1, 0, 0}, {{6, 4, 3}, 0, 1, 0}, {{5, 4, 3, 2, 1, 1}, 1, 1, 1},
      {{5, 3, 5}, 2, 1, 0},  // a warning can come again after a different one
      {{7, 6, 4, 2}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The counts below are for one case alone, so the screen, bellsHeard and the last warning must
    // not carry over from the case before.
    Restart();
    callerSession.pageBell = -1;
    Check(c.minutes);
    std::string screen = CallerScreen();
    SCOPED_TRACE(testing::PrintToString(c.minutes));
    EXPECT_EQ(Occurrences(screen, fiveMinutes), c.five);
    EXPECT_EQ(Occurrences(screen, threeMinutes), c.three);
    EXPECT_EQ(Occurrences(screen, oneMinute), c.one);
    EXPECT_EQ(bellsHeard, c.five + c.three + c.one) << "every warning rings the bell";
  }
}

// The empty line leaves row 1 blank and puts the text in row 2, which is why lineCount ends at 2.
TEST_F(TimeLimitTest, AWarningIsAnEmptyLineThenTheTextInLightRed) {
  float minutes = 5;
  CheckTimeLimit(minutes);
  EXPECT_EQ(RowText(2).substr(0, fiveMinutes.size()), fiveMinutes);
  EXPECT_EQ(Cell(2, 1).attribute, 0x0C);
  EXPECT_EQ(lastTimeWarning, 5);
  EXPECT_EQ(outputState.timeCheckSkip, "Y") << "the warning's own print skipped the check";
  EXPECT_EQ(outputState.lineCount, 2);
}

// Shows on stderr, as the program ends, how often each text reached the caller window.
void ReportWarnings() {
  // The exit test runs its statement in a child process and sees just the exit code and stderr, so
  // the counts have to travel as text. "remaining" stands in all three warnings but not in the
  // time-up message.
  std::string screen = OutputTest::CallerScreen();
  std::fprintf(stderr, "warnings %d, time up %d\n", Occurrences(screen, "remaining"),
               Occurrences(screen, timeUp));
}

TEST_F(TimeLimitTest, TimeUpEndsTheDoorAfterItsMessage) {
  struct Case {
    std::vector<float> minutes;
    const char* report;
  };
  const Case cases[] = {
      {{0}, "warnings 0, time up 1"},
      {{-3}, "warnings 0, time up 1"},
      {{6, 5, 0}, "warnings 1, time up 1"},
  };
  for (const Case& c : cases) {
    Restart();
    // Check has to end the process itself with code 0. If it returned, the test would fail, with
    // "returned" on stderr to show why.
    EXPECT_EXIT(
        {
          AddEndRoutine(ReportWarnings);
          Check(c.minutes);
          std::fprintf(stderr, "returned\n");
        },
        testing::ExitedWithCode(0), c.report);
  }
}

TEST_F(TimeLimitTest, ChatTimeIsGivenBackInWholeMinutes) {
  struct Case {
    int32_t start;
    double now;
    float minutes;
  };
  // Start 86310 and now 190.5 lie 280.5 seconds apart over midnight, which gives 4 whole minutes;
  // 179.9 seconds give 2, not 3.
  const Case cases[] = {
      {23 * 3600 + 58 * 60 + 30, 3 * 60 + 10.5, 4},  // past midnight: 280 seconds
      {10 * 3600, 10 * 3600 + 179.9, 2},
      {10 * 3600, 10 * 3600 + 0.5, 0},
  };
  for (const Case& c : cases) {
    Restart();
    callerSession.endMinute = 700;
    callerSession.timeAdjustment = 3;
    // CreditChatTime is given just the start and takes the end from the clock, so the clock is set
    // first.
    SetTimeOfDay(c.now);
    CreditChatTime(c.start);
    EXPECT_EQ(callerSession.endMinute, 700 + c.minutes) << c.start;
    EXPECT_EQ(callerSession.timeAdjustment, 3 + c.minutes) << c.start;
  }
}

}  // namespace

}  // namespace quillon
