#pragma once
// What the sysop learns of a run beyond the local screen: a failure's lines on DOS's standard
// error device, and the run log's events (in quillon/door.h).
#include "quillon/door.h"
