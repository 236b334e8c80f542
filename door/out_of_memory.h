#pragma once
// Memory that cannot be had ends the door as any other failure does (FailDoor), never as an
// abort.
#include <cstddef>

namespace quillon {

// Sets aside `reserveBytes`, given back when memory runs out so that the failure's words and
// the write-back have room, and takes over operator new's failures on the program's thread.
void EndDoorWhenMemoryRunsOut(size_t reserveBytes);

}  // namespace quillon
