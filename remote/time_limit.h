#pragma once
// The caller's time limit (in quillon/time_limit.h).
#include "quillon/time_limit.h"
