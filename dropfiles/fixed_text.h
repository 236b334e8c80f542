#pragma once
// A text field of exactly n bytes (FixedText, in quillon/caller_session.h).
#include "quillon/caller_session.h"
