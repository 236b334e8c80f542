#pragma once
// The caller's line, as --line names it:
//   stdio          standard input and output (raw mode for the run when a terminal)
//   fd:N           an inherited socket or tty descriptor
//   tcp:HOST:PORT  a connection made before the program starts
//   listen:PORT    one caller on 127.0.0.1, waited for before the program starts
//   /dev/...       a serial device (raw mode; speed, framing, DTR and RTS from the UART)
//   none           no modem: carrier absent
// or, when no --line is given, the connection the program is handed (HandOverLine of
// far_side.h): a socket or terminal the process started with, or else standard input and
// output when they reach someone (a terminal, a socket, a pipe). A console on the terminal
// that turns out to be the caller's stops before drawing anything (refused when named).
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/host/wire/stream.h"
#include "quillon/host.h"

namespace quillon {

struct LineOptions {
  bool pace = false;  // the line keeps the speed the UART is programmed for
  // byLine: telnet framing on a connection accepted on listen: (the door negotiates) and on a
  // handed-over telnet socket (it only answers); off for every other line.
  TelnetChoice telnet = TelnetChoice::byLine;
  bool utf8 = false;  // the caller's terminal speaks UTF-8
  std::chrono::milliseconds listenWait = std::chrono::seconds(60);
};

// Opens the line without starting it, with the filters `options` asks for; on listen: it also
// waits for the caller, for at most `listenWait`. `wire` stays empty for "none" and for a
// listen: that nobody called. False, with a message on stderr, when it cannot be opened.
bool OpenLine(const std::string& line, std::unique_ptr<StreamWire>& wire,
              const LineOptions& options = {});

// The run's line, in two steps around the console's start. OpenCallerLine opens what `line`
// names (empty: nothing named, so a connection the program hands over may serve); for
// listen: only the listening socket, and stderr says where it waits. False, with a message on
// stderr, when it cannot be opened.
bool OpenCallerLine(const std::string& line, const LineOptions& options);
// Waits for a listen: caller with the console showing it (Esc or the time running out: no
// caller, carrier absent, as after a hang-up), then gives the line to the COM port the program
// opens first (the one the drop file names). From here on what the UART sent is flushed at
// power-off (for a few seconds at most), terminal settings are put back, and SIGHUP, SIGTERM
// or SIGINT drop the carrier. False, with LineFailure saying why, when the line's thread
// cannot start.
bool AttachCallerLine();

// The terminal device the run's line runs on; 0 when it is not a terminal.
dev_t LineTerminal();

// True when host descriptor `fd` is the caller's line (the same file, socket or terminal).
bool LineUses(int fd);

// After OpenCallerLine failed: why, and whether `line` named no line at all (a wrong host
// option, rather than a line that could not be opened).
const std::string& LineFailure();
bool LineWronglyNamed();

// The exit code of a wrong host option.
constexpr int wrongOptionExitCode = 2;

}  // namespace quillon
