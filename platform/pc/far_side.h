#pragma once
// What the machine asks of the host that runs it. Each hook may be left empty: then nothing
// is shown or heard, as on a PC without a monitor.
#include <cstdint>

struct FarSide {
  // Show video memory. `now` asks for a frame whatever the frame-rate limit says.
  void (*refreshDisplay)(bool now) = nullptr;
  // The speaker or the BIOS teletype sounded a bell.
  void (*soundBell)() = nullptr;
  // A child program (the command interpreter) takes over the terminal, then gives it back.
  void (*childStarts)() = nullptr;
  void (*childEnded)() = nullptr;
  // A descriptor of the terminal a child program runs on, for the child to inherit as its
  // standard input and output; the caller closes it. -1 when there is none.
  int (*openChildTerminal)() = nullptr;
  // The program was given its caller's connection as a handle of the host's (a number its
  // starter passed on) for COM `com`, a telnet session when `telnet`, else a serial port; from
  // the port's open on, COM `com` talks through it. False when the host has no line for it.
  bool (*handOverLine)(int com, int32_t handle, bool telnet) = nullptr;
  // The program has ended, its exit code not yet told: what the far side still holds of its
  // output (the line's last bytes) goes out now.
  void (*programEnded)() = nullptr;
};

extern FarSide farSide;

void RefreshDisplay(bool now);
void SoundBell();
void ChildStarts();
void ChildEnded();
int OpenChildTerminal();
// False without a host to ask.
bool HandOverLine(int com, int32_t handle, bool telnet);
void ProgramEnded();
