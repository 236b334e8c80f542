#pragma once
// RBBS's DORINFO file (DORINFO1.DEF, DORINFOn.DEF for node n): twelve lines. The reader takes
// them into the caller session; the writer writes exactly twelve lines anew, eight of them as
// the old file had them and four (city, graphics, security level, minutes left) from the
// session.
#include <string>

#include "dropfiles/drop_text_file.h"

namespace quillon {

void ReadDorinfo(const std::string& irqOption, const std::string& addressOption);
// Empty when the file was written back; otherwise why it was left as it was.
std::string WriteDorinfo();

// Lines 1 to 12 into the caller session; answers the allowance in minutes (line 12).
float TakeDorinfoLines(DropTextFile& file);

// The node a DORINFO file is for: the number after "DORINFO" in its name (DORINFO3.DEF is
// node 3); 1 when the name holds none.
float DorinfoNode(const std::string& path);

}  // namespace quillon
