#pragma once
// The sysop's hot keys at a prompt (in quillon/input.h).
#include "quillon/input.h"
