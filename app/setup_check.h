#pragma once
// quillon --check: the door reads what a run reads, through the same readers, and reports on
// standard output what it takes each configuration line to be, the caller the drop file names
// and the table's rows, marking what a sysop must look at. It writes nothing but a try
// of the drop file's write-back, waits for nobody, and ends with the exit code a run would end
// with: 0 when it would serve a caller, else 1.

namespace quillon {

[[noreturn]] void RunSetupCheck();

}  // namespace quillon
