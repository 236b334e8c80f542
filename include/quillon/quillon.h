#pragma once
/// \file
/// The quillon door framework, whole: a door includes this (or the headers it needs) and links
/// the quillon library (CMake: find_package(quillon) and quillon::quillon; or pkg-config
/// quillon).
#include "quillon/caller_session.h"
#include "quillon/code_page.h"
#include "quillon/door.h"
#include "quillon/files.h"
#include "quillon/host.h"
#include "quillon/input.h"
#include "quillon/print.h"
#include "quillon/prompts.h"
#include "quillon/screen.h"
#include "quillon/text_file.h"
#include "quillon/time_limit.h"
#include "quillon/web.h"

/// \namespace quillon
/// Every name of the quillon door framework.
