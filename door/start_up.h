#pragma once
// The framework's start-up (StartDoor, FailStartUp and BbsTypeName, in quillon/door.h).
#include <string>

#include "door/door_config.h"
#include "quillon/door.h"
