#pragma once
/// \file
/// The caller's time limit and the sysop's status line. PrintText and InputAnswer check the
/// time themselves; a door that works a long while without printing calls CheckTimeLimit.
#include <cstdint>

namespace quillon {

// The caller's time limit: warnings at 5, 3 and 1 minutes left, the end of the door at 0.

/// The last warning given: 0, 5, 3, 1, or 99 once the time-up message was shown.
extern float lastTimeWarning;

/// Warns when `minutesLeft` is at a threshold not warned last; at 0 or less ends the door.
void CheckTimeLimit(float& minutesLeft);

/// Gives back the minutes of a sysop chat that began at `chatStart` (whole seconds of the day).
void CreditChatTime(int32_t chatStart);

// The sysop's two-row status line at the foot of the local screen.

/// Redraws both rows from the current fields and puts the cursor back.
void DrawStatusLine();

/// Blanks in the current local window from the cursor up to, not including, the 1-based column.
void PadToColumn(int column);

}  // namespace quillon
