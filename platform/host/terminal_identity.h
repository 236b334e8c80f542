#pragma once
// Which terminal a descriptor really is. /dev/tty stands for the process's controlling
// terminal and has a device number of its own (5,0) on every system; two descriptors are the
// same terminal only when the pty or tty behind them is.
#include <sys/types.h>

#include <string>

namespace quillon {

// The terminal device behind `fd`; 0 when it is no terminal.
dev_t TerminalDevice(int fd);

// A name for the terminal `device` to show the sysop: its path under /dev where one of the
// standard descriptors has it or it is a pty, else its device numbers.
std::string TerminalName(dev_t device);

}  // namespace quillon
