#pragma once
// Wildcat's CALLINFO.BBS: one value per line. The reader takes the first 29 lines into the
// caller session; the writer writes lines 1 to 28 from the session, except line 11, and keeps
// line 11 and every line from 29 on exactly as they were, for Wildcat to read back.
#include <string>

#include "dropfiles/drop_text_file.h"

namespace quillon {

void ReadCallinfoBbs(const std::string& irqOption, const std::string& addressOption);
// Empty when the file was written back; otherwise why it was left as it was.
std::string WriteCallinfoBbs();

// Lines 1 to 29 into the caller session; answers the allowance in minutes (line 5).
float TakeCallinfoLines(DropTextFile& file);

}  // namespace quillon
