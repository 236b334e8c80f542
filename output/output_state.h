#pragma once
// The output pipeline's program-wide record (OutputState, in quillon/print.h).
#include "quillon/print.h"
