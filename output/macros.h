#pragma once
// The macros of printed texts (ExpandMacro, in quillon/print.h).
#include "quillon/print.h"
