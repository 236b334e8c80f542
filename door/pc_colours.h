#pragma once
// The PC colour numbers the framework's own messages and the node monitor use (in
// quillon/print.h).
#include "quillon/print.h"
