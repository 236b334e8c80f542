/*
 * Warns the caller as the minutes run out, ends the door when none are left, and gives back the
 * minutes a sysop chat took. lastTimeWarning remembers the last message between calls, so repeated
 * checks within the same minute stay quiet.
 */
#include "remote/time_limit.h"

#include "door/exit_door.h"
#include "dropfiles/caller_session.h"
#include "output/output_state.h"
#include "output/print_text.h"
#include "platform/dos/dos.h"
#include "quillon/print.h"

namespace quillon {

float lastTimeWarning = 0;

namespace {

constexpr float timeUpWarning = 99;
constexpr int32_t secondsPerDay = 86400;

struct TimeWarning {
  float minutes;
  const char* text;
};

constexpr TimeWarning timeWarnings[] = {
    {5, "You have 5 minutes remaining."},
    {3, "You have 3 minutes remaining."},
    {1, "You have 1 minute remaining."},
};

}  // namespace

void CheckTimeLimit(float& minutesLeft) {
  for (const TimeWarning& warning : timeWarnings) {
    if (lastTimeWarning != warning.minutes && minutesLeft == warning.minutes) {
      // The warning's own print must not check the time again.
      outputState.timeCheckSkip = "N";
      NewLines(1);
      PrintText(warning.text, 1, 1, lightRed);
      lastTimeWarning = warning.minutes;
    }
  }
  if (lastTimeWarning != timeUpWarning && minutesLeft <= 0) {
    NewLines(2);
    outputState.timeCheckSkip = "N";
    // Marked before the print and the exit, so a check made on the way out doesn't come in here
    // again.
    lastTimeWarning = timeUpWarning;
    PrintText("Sorry, but your time is up!", 1, 1, lightRed);
    ExitDoor(DoorEnd::timeUp);
  }
}

void CreditChatTime(int32_t chatStart) {
  auto now = int32_t(TimeOfDaySeconds());
  // From 86390 to 50 the clock reads backwards; 50 + 86400 - 86390 gives 60 seconds, one minute. A
  // chat of 119 seconds also credits one.
  if (chatStart > now) now += secondsPerDay;            // the chat went past midnight
  const int32_t wholeMinutes = (now - chatStart) / 60;  // as the BBS counts a caller's time
  float minutes = float(wholeMinutes);
  callerSession.endMinute += minutes;
  callerSession.timeAdjustment += minutes;
}

}  // namespace quillon
