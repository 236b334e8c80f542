#pragma once
// Text utilities and the two page prompts behind one command interface (in
// quillon/prompts.h).
#include "quillon/prompts.h"
