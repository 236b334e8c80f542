#pragma once
// The one way the door ends once start-up is done (ExitDoor, in quillon/door.h).
#include "door/run_report.h"
#include "quillon/door.h"
