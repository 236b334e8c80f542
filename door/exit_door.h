#pragma once
// The one way the door ends once start-up is done: what is queued for the caller goes out, the
// drop file is written back, the sharing retries are put back, the port is released and the
// program ends with `exitCode`. The run log learns `how` it ended. A drop file that cannot be
// written back is a failure: its message in light red on the local screen (never to the
// caller), reported as run_report.h says, and the failure's exit code.
#include "door/run_report.h"

[[noreturn]] void ExitDoor(DoorEnd how = DoorEnd::normal);
