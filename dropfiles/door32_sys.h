#pragma once
// DOOR32.SYS: eleven lines, as BBSes write it for a door that is handed the caller's
// connection. It is read only; nothing is written back.
#include <cstdint>
#include <string>

#include "dropfiles/drop_text_file.h"

namespace quillon {

// Line 1.
enum class Door32Comm { local = 0, serial = 1, telnet = 2 };

// The connection the file names, as the last TakeDoor32Lines read it.
struct Door32Connection {
  Door32Comm comm = Door32Comm::local;
  int32_t handle = -1;  // line 2: the BBS's handle of the port or socket
  int32_t speed = 0;    // line 3
  // Line 4 names the BBS. Synchronet hands socket doors a loopback proxy that has already
  // taken telnet out; every other BBS's socket is the live telnet session.
  bool telnetFramed = true;
};
extern Door32Connection door32Connection;

void ReadDoor32Sys(const std::string& irqOption, const std::string& addressOption);

// The eleven lines into the caller session and `door32Connection`; answers the allowance in
// minutes (line 9).
float TakeDoor32Lines(DropTextFile& file);
// The caller session's line as `door32Connection` gives it: remote on COM1 at the file's speed,
// or local.
void SetDoor32Remote(bool remote);

}  // namespace quillon
