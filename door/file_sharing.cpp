/*
 * Asks DOS through software interrupts for its version and for SHARE, and sets how requests that
 * meet a lock are retried.
 */
#include "door/file_sharing.h"

#include "platform/dos/dos.h"

namespace quillon {

namespace {

constexpr uint8_t firstDosWithSharing = 3;

}  // namespace

bool DosHasSharing() {
  Registers regs;
  SetHigh(regs.ax, dosGetVersion);
  Interrupt(dosFunctionInterrupt, regs);
  // AL holds the major version alone: DOS 3.30 answers 3 there and passes.
  return Low(regs.ax) >= firstDosWithSharing;
}

bool ShareLoaded() {
  if (!DosHasSharing()) return false;
  Registers share;
  share.ax = multiplexShareCheck;
  Interrupt(multiplexInterrupt, share);
  return Low(share.ax) == multiplexInstalled;
}

void SetSharingRetries(int16_t retries, int16_t delayCount) {
  Registers regs;
  regs.ax = Word(dosIoctl, ioctlSharingRetry);
  regs.dx = uint16_t(retries);
  regs.cx = uint16_t(delayCount);
  Interrupt(dosFunctionInterrupt, regs);
}

}  // namespace quillon
