/*
 * Measures the caller's remaining time against a clock that runs on past midnight, and holds the
 * steps shared by the drop-file readers. CompleteSession fixes the session's day and end minute;
 * from then on MinutesLeftNow and MinutesLeftAtExit subtract the running minute from that end. The
 * minutes mean nothing until the session's day has been set.
 */
#include "dropfiles/caller_session.h"

#include <algorithm>
#include <cmath>

#include "door/door_config.h"
#include "door/file_exists.h"
#include "door/run_report.h"
#include "door/start_up.h"
#include "dropfiles/drop_file_missing.h"
#include "output/output_state.h"
#include "platform/dos/dos.h"
#include "platform/pc/whole_numbers.h"
#include "quillon/print.h"
#include "remote/remote_channel.h"

namespace quillon {

CallerSession callerSession;

namespace {

constexpr float minutesPerDay = 1440;

// Days since 1 March of year 0 in the proleptic Gregorian calendar.
int32_t DayNumber(int year, int month, int day) {
  // Counting years from March puts the leap day last, so the month formula needs no leap-year
  // case: 1 March gives day 0, 1 January gives day 306.
  if (month <= 2) --year;
  const int era = year / 400;
  const int yearOfEra = year - era * 400;
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  return era * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
}

// The day and the seconds since its midnight.
void ReadClock(int32_t& dayNumber, double& seconds) {
  int year, month, day;
  ReadDateAndTime(year, month, day, seconds);
  dayNumber = DayNumber(year, month, day);
}

float MinuteOf(double seconds) { return WholeBelow(float(seconds) / 60); }

}  // namespace

float CurrentMinute() { return MinuteOf(TimeOfDaySeconds()); }

float SessionMinute() {
  int32_t day;
  double seconds;
  ReadClock(day, seconds);
  // Started at 23:50 with 30 minutes, a session ends at minute 1460; at 00:10 the next day this
  // gives 10 + 1440 = 1450, so 10 are left.
  return MinuteOf(seconds) + minutesPerDay * float(day - callerSession.sessionDay);
}

float MinutesLeftNow() { return callerSession.endMinute - SessionMinute(); }

void StartSessionClock() {
  double seconds;
  ReadClock(callerSession.sessionDay, seconds);
}

void CompleteSession(float allowance, const std::string& irqOption,
                     const std::string& addressOption) {
  // Speed 1 marks a local caller, who has no port. The clock is read after the port is opened, so
  // that opening it costs the caller no time.
  if (callerSession.baudRate != 1) OpenRemotePort(irqOption, addressOption);
  double seconds;
  ReadClock(callerSession.sessionDay, seconds);
  callerSession.endMinute = MinuteOf(seconds) + allowance;
  callerSession.minutesLeft = MinutesLeftNow();
  callerSession.startTime = TimeOfDayText().substr(0, 5);
  outputState.currentForeground = white;
}

void BeginReader() {
  callerSession.dataBits = 8;
  callerSession.sysopName = doorConfig.sysopFirstName + " " + doorConfig.sysopLastName;
  CheckDropFile();
}

float MinutesLeftAtExit() { return std::max(0.0f, MinutesLeftNow()); }

void DropFileMissing() {
  FailStartUp("Could not find ( " + doorConfig.dropFilePath + " )!", FailureCause());
}

void CheckDropFile() {
  if (!FileExists(doorConfig.dropFilePath)) DropFileMissing();
}

void SplitFirstName() {
  const size_t blank = callerSession.userName.find(' ');
  callerSession.firstName = callerSession.userName.substr(0, blank);
}

}  // namespace quillon
