#include "door/file_sharing.h"

#include "platform/dos/dos.h"

namespace {

constexpr uint16_t shareInstallCheck = 0x1000;  // INT 2Fh, multiplex number 10h
constexpr uint8_t shareInstalled = 0xFF;
constexpr uint8_t firstDosWithShare = 3;

}  // namespace

bool ShareLoaded() {
  Registers regs;
  SetHigh(regs.ax, dosGetVersion);
  Interrupt(dosFunctionInterrupt, regs);
  if (Low(regs.ax) < firstDosWithShare) return false;
  Registers share;
  share.ax = shareInstallCheck;
  Interrupt(multiplexInterrupt, share);
  return Low(share.ax) == shareInstalled;
}

void SetSharingRetries(int16_t retries, int16_t delay) {
  Registers regs;
  regs.ax = Word(dosIoctl, ioctlSharingRetry);
  regs.dx = uint16_t(retries);
  regs.cx = uint16_t(delay);
  Interrupt(dosFunctionInterrupt, regs);
}
