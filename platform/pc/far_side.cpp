/*
 * Passes the machine's requests to the host through the hooks in farSide, looked up at each call;
 * an empty hook gives a fixed answer or does nothing.
 */
#include "platform/pc/far_side.h"

#include "platform/pc/machine_clock.h"

namespace quillon {

FarSide farSide;

void RefreshDisplay(bool now) {
  if (farSide.refreshDisplay) farSide.refreshDisplay(now);
}

std::chrono::steady_clock::time_point HeldFrameDue() {
  // The greatest time point drops out of the minimum WaitForEvent takes, so without a hook no
  // frame shortens a wait.
  return farSide.heldFrameDue ? farSide.heldFrameDue()
                              : std::chrono::steady_clock::time_point::max();
}

void DrawHeldFrame() {
  // False leaves the frame-rate limit in force.
  if (HeldFrameDue() <= MachineNow()) RefreshDisplay(false);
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

void LineChosen(bool handOverFollows) {
  if (farSide.lineChosen) farSide.lineChosen(handOverFollows);
}

HandOverAnswer HandOverLine(int com, const LineHandOver& given, std::string& why) {
  if (farSide.handOverLine) return farSide.handOverLine(com, given, why);
  // `why` stays untouched here, since only `failed` carries a reason.
  return given.kind == StarterLine::none ? HandOverAnswer::local : HandOverAnswer::noLine;
}

}  // namespace quillon
