#pragma once
// What a host file that is not a regular file is, in words ("a FIFO"), for the refusals of the
// DOS layer and of the files the sysop names.
#include <sys/types.h>

namespace quillon {

const char* KindOfFile(mode_t mode);

}  // namespace quillon
