#pragma once
// Waiting for the caller (InputAnswer and its companions, in quillon/input.h).
#include <string>

#include "quillon/input.h"

// The column where the prompt InputAnswer showed last began: a prompt wipes back to it.
extern int promptColumn;

// The keyboard deadline of a key typed now: whole seconds of the time of day.
float KeyboardDeadline();
// True once the time of day has reached the deadline, midnight passing in between included.
bool KeyboardDeadlineReached(float deadline);
