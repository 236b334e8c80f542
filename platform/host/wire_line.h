#pragma once
// The caller's line, as --line names it:
//   stdio          standard input and output (raw mode for the run when a terminal)
//   fd:N           an inherited socket or tty descriptor
//   tcp:HOST:PORT  a connection made before the program starts
//   listen:PORT    one caller on 127.0.0.1, waited for before the program starts
//   /dev/...       a serial device (raw mode; speed, framing, DTR and RTS from the UART)
//   none           no modem: carrier absent
#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/host/wire_stream.h"

// Opens the line without starting it; `wire` stays empty for "none". False, with a message
// on stderr, when it cannot be opened.
bool OpenLine(const std::string& line, std::unique_ptr<StreamWire>& wire);

// Opens the line and gives it to the COM port the program opens first (the one the drop file
// names). What the UART sent is flushed at power-off (for a few seconds at most), terminal
// settings are put back, and SIGHUP or SIGTERM drop the carrier. `pace`: the UART keeps the
// programmed line speed.
bool AttachLine(const std::string& line, bool pace);

// The terminal device the attached line runs on; 0 when it is not a terminal.
dev_t LineTerminal();

// True when host descriptor `fd` is the caller's line (the same file, socket or terminal).
bool LineUses(int fd);
