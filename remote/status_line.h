#pragma once
// The sysop's two-row status line (in quillon/time_limit.h).
#include "quillon/time_limit.h"
