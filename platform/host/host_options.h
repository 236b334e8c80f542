#pragma once
// The machine's settings from the command line (HostOptions and ParseHostOptions, in
// quillon/host.h).
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/host/wire/line.h"
#include "quillon/host.h"
