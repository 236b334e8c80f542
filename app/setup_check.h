#pragma once
// quillon --check: the door reads what a run reads, through the same readers, and reports on
// standard output what it takes each configuration line to be, the caller the drop file names
// and the table's rows, marking what a sysop must look at. It writes nothing, waits for
// nobody, and ends with 0 when a run would serve a caller, else 1.

[[noreturn]] void RunSetupCheck();
