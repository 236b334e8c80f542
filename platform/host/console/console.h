#pragma once
// The sysop console: video page 0 drawn on a terminal through its terminfo entry (TERM), in
// the locale's charset, on any size of terminal (SIGWINCH repaints it whole); the terminal's
// keys turned into BIOS keys. With "none", when there is no terminal, or when the terminal
// cannot address the cursor (that one with a notice on stderr), nothing is drawn or read.
//
// While it runs, the terminal is in raw mode and the console fills the machine's far-side
// hooks: refreshDisplay draws a frame (on the program's thread; one asked for within 20 ms of
// the last is held, and heldFrameDue tells the machine's wait when to wake and draw it),
// soundBell rings the terminal's bell, childStarts and childEnded call SuspendConsole and
// ResumeConsole. A thread
// of its own reads the keys and types them into the BIOS keyboard buffer (through the
// keyboard's queue, so a paste arrives whole). Power-off, exit, and the signals of signals.h
// all give the terminal back with the last frame left on it.
#include <sys/types.h>

#include <string>

namespace quillon {

// `where`: "tty", a terminal device path, "none", or empty (the controlling terminal if any).
// False, with a message on stderr, when the named terminal cannot be used.
// A terminal that is `lineTerminal` (the caller's line) is never the console: the caller's
// keys must not reach the sysop's hot keys; a chosen console steps aside, a named one is
// refused. `held`: the terminal is opened and known, but nothing is drawn or read until
// ReleaseConsole (a run that ends first shows its last frame then, unless KeepConsoleDark).
bool StartConsole(const std::string& where, dev_t lineTerminal = 0, bool held = false);
void ReleaseConsole();
void KeepConsoleDark();

// The caller turned out to be on `lineTerminal`: a console there that the command line named
// is refused (false, with a message on stderr saying whose terminal it is); a chosen one
// stops, having drawn nothing if it was held.
bool StepAsideFor(dev_t lineTerminal);
// A console the command line did not name stops.
void StopChosenConsole();

// The real terminal device the console is on (never that of /dev/tty itself); 0 when there is
// none.
dev_t ConsoleTerminal();
// The console shows the run's messages: it draws, or will at the end.
bool ConsoleShows();

// The terminal as it was before the console took it; safe to call from any exit path.
void StopConsole();

// Around a child program (the sysop's shell): give the terminal back, then take it again.
void SuspendConsole();
void ResumeConsole();

}  // namespace quillon
