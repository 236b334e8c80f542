#pragma once
// The one way a text reaches the caller and the sysop's screen, and the small operations around
// it (in quillon/print.h).
#include <string>

#include "quillon/print.h"
