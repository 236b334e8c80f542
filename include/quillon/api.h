#pragma once
/// @file
/// The framework's modern layer, whole: the way to write a new door. It stands beside the
/// framework's original calls (quillon/quillon.h), which it is built on and which stay for
/// doors written in them; a door may use both.
#include "quillon/api/ask.h"
#include "quillon/api/caller.h"
#include "quillon/api/configuration.h"
#include "quillon/api/fail_door.h"
#include "quillon/api/file.h"
#include "quillon/api/pause.h"
#include "quillon/api/print.h"
#include "quillon/api/prompt_texts.h"
#include "quillon/api/result.h"
#include "quillon/api/run_door.h"
#include "quillon/api/show_file.h"
#include "quillon/api/wait_for_key.h"
#include "quillon/door.h"
#include "quillon/version.h"
