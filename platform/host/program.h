#pragma once
// The program the machine runs once it has booted, as DOS would load it. It ends through DOS
// terminate; returning from it ends it with exit code 0.

void ProgramEntry();

// The same program asked to check its set-up rather than serve: it reads what a run reads and
// reports on standard output; the disks are write-protected, no line is open and no console
// draws. Its exit code says whether a run would serve.
void CheckProgramEntry();
