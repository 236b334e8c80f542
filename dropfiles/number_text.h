#pragma once
// The system's one number-to-text form (NumberText, in quillon/caller_session.h).
#include "quillon/caller_session.h"
