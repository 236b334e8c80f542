#pragma once
// The program the machine runs once it has booted, as DOS would load it. It ends through DOS
// terminate; returning from it ends it with exit code 0.

void ProgramEntry();
