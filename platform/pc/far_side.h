#pragma once
// What the machine asks of the host that runs it. Each hook may be left empty: then nothing
// is shown or heard, as on a PC without a monitor.
#include <chrono>
#include <cstdint>
#include <string>

namespace quillon {

// How the program's starter says its caller is connected.
enum class StarterLine {
  none,        // nobody on a line, as the starter sees it
  serialPort,  // a serial port
  connection,  // a telnet session
};

struct LineHandOver {
  StarterLine kind = StarterLine::none;
  int32_t handle = -1;       // a number of the host's that the starter passed on for it
  bool telnetFramed = true;  // a socket found by its handle still speaks telnet
};

// Where the COM port of a handed-over caller leads.
enum class HandOverAnswer {
  local,   // nowhere: nobody is on a line
  line,    // the caller's line, from the port's open on
  noLine,  // a serial port the host was not given a device for
  failed,  // the connection cannot be used; the host says why in words
};

struct FarSide {
  // Show video memory. `now` asks for a frame whatever the frame-rate limit says.
  void (*refreshDisplay)(bool now) = nullptr;
  // When the frame that the limit held back is due (a wait wakes for it); the greatest time
  // point while none is held.
  std::chrono::steady_clock::time_point (*heldFrameDue)() = nullptr;
  // The speaker or the BIOS teletype sounded a bell.
  void (*soundBell)() = nullptr;
  // A child program (the command interpreter) takes over the terminal, then gives it back.
  void (*childStarts)() = nullptr;
  void (*childEnded)() = nullptr;
  // A descriptor of the terminal a child program runs on, for the child to inherit as its
  // standard input and output; the caller closes it. -1 when there is none.
  int (*openChildTerminal)() = nullptr;
  // The program knows how its caller is connected: when `handOverFollows`, its starter names
  // the connection (HandOverLine comes next), else the caller is on what the host was told.
  // Until then the host shows nothing on a terminal that might turn out to be the caller's.
  void (*lineChosen)(bool handOverFollows) = nullptr;
  // The starter's word on the caller's connection, for COM `com`; from the port's open on, COM
  // `com` talks through what the answer names. For `failed`, `why` says why.
  HandOverAnswer (*handOverLine)(int com, const LineHandOver& given, std::string& why) = nullptr;
  // The program has ended, its exit code not yet told: what the far side still holds of its
  // output (the line's last bytes) goes out now.
  void (*programEnded)() = nullptr;
};

extern FarSide farSide;

void RefreshDisplay(bool now);
std::chrono::steady_clock::time_point HeldFrameDue();
// The held frame, once its time has come (on the program's thread, after a wait).
void DrawHeldFrame();
void SoundBell();
void ChildStarts();
void ChildEnded();
int OpenChildTerminal();
void LineChosen(bool handOverFollows);
// Without a host to ask: local for StarterLine::none, else noLine.
HandOverAnswer HandOverLine(int com, const LineHandOver& given, std::string& why);
void ProgramEnded();

}  // namespace quillon
