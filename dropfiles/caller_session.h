#pragma once
// The caller session (quillon/caller_session.h) and what the drop-file readers share.
#include <cstdint>
#include <string>

#include "quillon/caller_session.h"

namespace quillon {

// Makes today the session's day; start-up does this before the reader runs, and
// CompleteSession again when it fixes `endMinute`.
void StartSessionClock();

// The common end of every drop-file reader: opens the remote link unless local, fixes the
// caller's end of time from the allowance and starts the session's clock.
void CompleteSession(float allowance, const std::string& irqOption,
                     const std::string& addressOption);

// The common start of every drop-file reader: 8 data bits, the sysop's name from the
// configuration, and the drop file's existence (CheckDropFile).
void BeginReader();

// The minutes left that a writer gives the BBS back: MinutesLeftNow, never below none.
float MinutesLeftAtExit();

// Returns only when the drop file of `doorConfig` exists; otherwise the program ends with a
// message on the local screen.
void CheckDropFile();

// `firstName` from `userName`: the text before the first blank, or the whole name.
void SplitFirstName();

}  // namespace quillon
