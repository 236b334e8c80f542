#pragma once
// The caller's time limit: warnings at 5, 3 and 1 minutes left, the end of the door at 0.
#include <cstdint>

// The last warning given: 0, 5, 3, 1, or 99 once the time-up message was shown.
extern float lastTimeWarning;

// Warns when `minutesLeft` is at a threshold not warned last; at 0 or less ends the door.
void CheckTimeLimit(float& minutesLeft);

// Gives back the minutes of a sysop chat that began at `chatStart` (whole seconds of the day).
void CreditChatTime(int32_t chatStart);
