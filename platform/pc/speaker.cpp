/*
 * Turns writes to the control port into bells: one sounds when both speaker bits become set while
 * timer channel 2 is in square-wave mode, unless the last tone began too recently.
 */
#include "platform/pc/speaker.h"

#include <chrono>

#include "platform/pc/far_side.h"
#include "platform/pc/pit8253.h"

namespace quillon {

SpeakerPort speaker;

namespace {
// Tones that follow each other this closely are one bell: a two-tone beep rings once.
constexpr long long bellMergeMs = 500;

long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void SpeakerPort::Reset() {
  control = 0;
  refresh = false;
  lastBellMs = -1000000;
}

uint8_t SpeakerPort::Read(uint16_t) {
  refresh = !refresh;
  return uint8_t((control & (speakerGate | speakerData)) | (refresh ? refreshToggle : 0));
}

void SpeakerPort::Write(uint16_t, uint8_t value) {
  constexpr uint8_t sounding = speakerGate | speakerData;
  bool wasOn = (control & sounding) == sounding;
  control = value;
  bool isOn = (control & sounding) == sounding;
  if (!isOn || wasOn || pit.Channel(2).mode != pitModeSquareWave) return;
  long long now = NowMs();
  if (now - lastBellMs >= bellMergeMs) SoundBell();
  // Updated even when no bell sounds, so a run of tones stays merged: starts at 0, 400 and 800 ms
  // ring once.
  lastBellMs = now;
}

}  // namespace quillon
