#pragma once
// Sequential text files and fixed-length record files on DOS handles; doors use them too.
#include "platform/dos/dos.h"
#include "quillon/text_file.h"
