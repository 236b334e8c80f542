#pragma once
// The end of the program for a drop file that is not there or cannot be read: "Could not find
// ( path )!" and DOS's cause in light red on the local screen, the failure's exit code,
// nothing written back.

namespace quillon {

[[noreturn]] void DropFileMissing();

}  // namespace quillon
