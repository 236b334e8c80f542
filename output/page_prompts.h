#pragma once
// The two page prompts (MorePrompt and PressAnyKeyPrompt, in quillon/prompts.h).
#include "quillon/prompts.h"
