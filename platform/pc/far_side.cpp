#include "platform/pc/far_side.h"

FarSide farSide;

void RefreshDisplay(bool now) {
  if (farSide.refreshDisplay) farSide.refreshDisplay(now);
}

void SoundBell() {
  if (farSide.soundBell) farSide.soundBell();
}

void ChildStarts() {
  if (farSide.childStarts) farSide.childStarts();
}

void ChildEnded() {
  if (farSide.childEnded) farSide.childEnded();
}

int OpenChildTerminal() { return farSide.openChildTerminal ? farSide.openChildTerminal() : -1; }

void ProgramEnded() {
  if (farSide.programEnded) farSide.programEnded();
}

bool HandOverLine(int com, int32_t handle, bool telnet) {
  return farSide.handOverLine && farSide.handOverLine(com, handle, telnet);
}
