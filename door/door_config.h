#pragma once
// The door's settings: the command line, the configuration file's first four lines, and the
// values the application and the exit sequence share. One instance for the whole run.
#include "platform/dos/text_file.h"
#include "quillon/door.h"
