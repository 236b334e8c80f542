#pragma once
// A text file shown to the caller line by line (DisplayFile, in quillon/prompts.h).
#include "quillon/prompts.h"
