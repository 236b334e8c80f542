/*
 * Answers whether a path exists by opening it for reading through DOS and closing it at once, with
 * the critical error handler replaced meanwhile; a file that is there but cannot be opened counts
 * as absent.
 */
#include "door/file_exists.h"

#include "door/file_sharing.h"
#include "platform/dos/dos.h"

namespace quillon {

namespace {

// Answers every critical error with "ignore", so DOS asks nothing on the screen.
void IgnoreCriticalError(Registers& regs) { SetLow(regs.ax, criticalIgnore); }

}  // namespace

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  const uint8_t mode = DosHasSharing() ? openRead | shareDenyNone : openRead;

  InterruptHandler previous = DosGetVector(criticalErrorInterrupt);
  DosSetVector(criticalErrorInterrupt, IgnoreCriticalError);

  Registers open;
  open.ax = Word(dosOpenFile, mode);
  open.dsDx = path.c_str();
  Interrupt(dosFunctionInterrupt, open);
  const bool opened = !open.carry;
  if (opened) {
    Registers close;
    SetHigh(close.ax, dosCloseFile);
    close.bx = open.ax;
    Interrupt(dosFunctionInterrupt, close);
  }

  // Reached whether the open worked or not, so the caller gets its previous handler back either
  // way.
  DosSetVector(criticalErrorInterrupt, previous);
  return opened;
}

}  // namespace quillon
