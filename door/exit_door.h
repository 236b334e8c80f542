#pragma once
// The one way the door ends once start-up is done: what is queued for the caller goes out, the
// drop file is written back, the sharing retries are put back, the port is released and the
// program ends with `exitCode`.

[[noreturn]] void ExitDoor();
