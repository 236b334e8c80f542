#pragma once
// DOOR.SYS: one value per line. The reader takes the first 31 lines into the caller session;
// the writer writes those 31 lines anew (four of them as the old file had them) and keeps every
// line after them exactly as it was, for the BBS that reads them back.
#include <string>

#include "dropfiles/drop_text_file.h"

namespace quillon {

void ReadDoorSys(const std::string& irqOption, const std::string& addressOption);
// Empty when the file was written back; otherwise why it was left as it was.
std::string WriteDoorSys();

// Lines 1 to 31 into the caller session; answers the allowance in minutes (line 19).
float TakeDoorSysLines(DropTextFile& file);

}  // namespace quillon
