/*
 * Tests the fixed-width text fields, the split of the first name, and the reckoning of the
 * caller's time. CompleteSession turns an allowance into an end minute, and MinutesLeftNow
 * measures the moving DOS clock against it. The clock tests start at half past a minute, so the
 * few moments a test takes do not change the minute count.
 */
#include "dropfiles/caller_session.h"

#include <ctime>

#include "quillon/caller_session.h"
#include "tests/door/door_fixture.h"

namespace quillon {

namespace {

TEST(FixedText, ZeroBytesUntilAssignedThenPaddedOrCut) {
  FixedText<13> phone;
  EXPECT_EQ(phone.Text(), std::string(13, '\0'));
  phone = "555-1234";
  EXPECT_EQ(phone.Text(), "555-1234     ");
  phone = "0123456789ABCDEF";
  EXPECT_EQ(phone.Text(), "0123456789ABC");
  phone = "";
  EXPECT_EQ(phone.Text(), std::string(13, ' '));
}

TEST(CallerSession, FirstNameIsTheNameUpToItsFirstBlank) {
  callerSession.userName = "JANE Q DOE";
  SplitFirstName();
  EXPECT_EQ(callerSession.firstName, "JANE");
  callerSession.userName = "SYSOP";
  SplitFirstName();
  EXPECT_EQ(callerSession.firstName, "SYSOP");
}

using MinutesLeft = DoorTest;

TEST_F(MinutesLeft, CountDownWithinOneDay) {
  callerSession.baudRate = 1;
  SetTimeOfDay(10, 0, 30);
  CompleteSession(30, "", "");
  EXPECT_EQ(callerSession.endMinute, 630);
  EXPECT_EQ(callerSession.minutesLeft, 30);
  EXPECT_EQ(callerSession.startTime, "10:00");
  EXPECT_EQ(outputState.currentForeground, 7);
  AdvanceClock(20 * 60);
  EXPECT_EQ(MinutesLeftNow(), 10);
  AdvanceClock(10 * 60);
  EXPECT_EQ(MinutesLeftNow(), 0);
  AdvanceClock(5 * 60);
  EXPECT_EQ(MinutesLeftNow(), -5) << "a passed end leaves no time";
}

TEST_F(MinutesLeft, ZeroAllowanceHasNoTimeAtOnce) {
  callerSession.baudRate = 1;
  SetTimeOfDay(15, 45, 30);
  CompleteSession(0, "", "");
  EXPECT_EQ(MinutesLeftNow(), 0);
}

TEST_F(MinutesLeft, ACallAcrossMidnightKeepsItsTrueTime) {
  callerSession.baudRate = 1;
  SetTimeOfDay(23, 50, 30);
  CompleteSession(30, "", "");
  // 23:50 is minute 1430, so the end lies past the day's 1440 minutes. After midnight
  // CurrentMinute starts again and gives 10, yet the time left is still 1460 - 1450 = 10.
  EXPECT_EQ(callerSession.endMinute, 1460);
  AdvanceClock(20 * 60);  // 00:10:30 the next day
  EXPECT_EQ(CurrentMinute(), 10);
  EXPECT_EQ(MinutesLeftNow(), 10);
  AdvanceClock(25 * 60);
  EXPECT_EQ(MinutesLeftNow(), -15);
}

TEST_F(MinutesLeft, MidnightsAtTheEndsOfMonthsAndYears) {
  struct LastDay {
    int year, month, day;
  };
  for (const LastDay& last :
       {LastDay{2024, 12, 31}, LastDay{2024, 2, 29}, LastDay{2023, 2, 28}, LastDay{2099, 12, 31}}) {
    std::tm local{};
    local.tm_year = last.year - 1900;
    local.tm_mon = last.month - 1;
    local.tm_mday = last.day;
    local.tm_hour = 23;
    local.tm_min = 50;
    local.tm_sec = 30;
    // Lets mktime work out whether summer time applies on that date.
    local.tm_isdst = -1;
    // The offset goes through the fixture's field because AdvanceClock adds to that field; a local
    // value would be lost at the next advance.
    clockOffsetSeconds = double(std::mktime(&local) - std::time(nullptr));
    SetClockOffset(clockOffsetSeconds);
    callerSession = CallerSession{};
    callerSession.baudRate = 1;
    CompleteSession(30, "", "");
    AdvanceClock(20 * 60);
    EXPECT_EQ(MinutesLeftNow(), 10) << last.year << "-" << last.month << "-" << last.day;
  }
}

TEST_F(MinutesLeft, AnEndPassedBeforeMidnightStaysPassedAfterIt) {
  callerSession.baudRate = 1;
  SetTimeOfDay(23, 0, 30);
  CompleteSession(10, "", "");
  AdvanceClock(70 * 60);  // 00:10:30, an hour after the end
  // The end was 23:10, minute 1390, and the clock now stands at 1450 on the same count.
  EXPECT_EQ(MinutesLeftNow(), -60);
}

TEST_F(MinutesLeft, AdjustmentsMoveTheEnd) {
  callerSession.baudRate = 1;
  SetTimeOfDay(9, 0, 30);
  CompleteSession(20, "", "");
  callerSession.endMinute += 5;
  callerSession.timeAdjustment += 5;
  // 20 + 5, not 30: the end minute alone decides the time left, and timeAdjustment is not added
  // again.
  EXPECT_EQ(MinutesLeftNow(), 25);
}

}  // namespace

}  // namespace quillon
