#pragma once
// The host's signals. A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), a quit sent from
// outside (SIGQUIT) and every other signal that ends a process by default (SIGUSR1, SIGUSR2,
// SIGXCPU, SIGXFSZ, SIGVTALRM, SIGSYS, a SIGALRM not of the hang-up's grace period) put the
// terminals back, then end the process as the signal would. SIGTERM,
// SIGHUP and SIGINT mean the caller is gone: they call the hang-up handler when one is set
// (and a program still running four seconds later has its terminals put back and ends with
// 128 + the signal), otherwise they do that at once.
// SIGPIPE does nothing: a write to a closed wire fails with EPIPE instead. SIGWINCH calls the
// resize handler when one is set.

namespace quillon {

void InstallSignalHandlers();

// A routine that puts a terminal back from within a signal handler: it may use
// async-signal-safe calls only (write, tcsetattr). At most eight.
void AddSignalRestore(void (*restore)());
void RemoveSignalRestore(void (*restore)());

// Runs in the signal handler, so it too may do only async-signal-safe things (set a flag,
// write to a pipe). nullptr: SIGTERM, SIGHUP and SIGINT end the process.
void SetHangupHandler(void (*handler)());

// Runs in the signal handler on SIGWINCH (the console's terminal changed size); the same rules
// apply. nullptr: SIGWINCH is ignored again.
void SetResizeHandler(void (*handler)());

}  // namespace quillon
