#pragma once
// Whether a file can be opened for reading (FileExists, in quillon/door.h).
#include "quillon/door.h"
