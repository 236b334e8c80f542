/*
 * Sounds the bell in the way windowLibrary.bellMode asks: through the BIOS, as two tones played
 * straight on the timer and speaker, or not at all. The tones hold the program up until they end.
 */
#include "screen/window_bell.h"

#include <cstdint>

#include "platform/pc/bios_video.h"
#include "platform/pc/cpu.h"
#include "platform/pc/io_bus.h"
#include "platform/pc/pit8253.h"
#include "platform/pc/speaker.h"
#include "screen/control_bytes.h"
#include "screen/text_window.h"

namespace quillon {

namespace {

// 0x80 for channel 2, 0x30 for low byte then high, 0x06 for the square wave.
constexpr uint8_t channel2SquareWave =
    2 << pitSelectShift | pitAccessLowHigh | pitModeSquareWave << pitModeShift;
static_assert(channel2SquareWave == 0xB6);

constexpr uint16_t highToneDivisor = 0x0F00;  // about 311 Hz
constexpr uint16_t lowToneDivisor = 0x2800;   // about 117 Hz
constexpr uint32_t toneLoops = 0x5410 + 1;
constexpr uint32_t pauseLoops = 131072;

// Tone and pause lengths are loop counts, as a PC of the time timed them.
void BusyWait(uint32_t loops) {
  // Volatile keeps the empty loop from being optimised away.
  volatile uint32_t count = 0;
  while (count < loops) count = count + 1;
}

void PlayTone(uint16_t divisor) {
  // Low byte first, the order the command byte has set.
  Out(pitBase + pitChannel2, Low(divisor));
  Out(pitBase + pitChannel2, High(divisor));
  uint8_t control = In(speakerPort);
  Out(speakerPort, uint8_t(control | speakerGate | speakerData));
  BusyWait(toneLoops);
  // The port's earlier value goes back, which ends the tone.
  Out(speakerPort, control);
}

void PlayTwoTones() {
  // One command serves both tones, as the mode holds while divisors change.
  Out(pitBase + pitCommand, channel2SquareWave);
  PlayTone(highToneDivisor);
  BusyWait(pauseLoops);
  PlayTone(lowToneDivisor);
}

}  // namespace

void BiosTeletypeBell() {
  Registers regs;
  regs.ax = Word(videoTeletype, bellCharacter);
  Interrupt(biosVideoInterrupt, regs);
}

void SoundWindowBell() {
  switch (windowLibrary.bellMode) {
    case BiosBell: BiosTeletypeBell(); break;
    case TwoToneBell: PlayTwoTones(); break;
    default: break;  // silent
  }
}

}  // namespace quillon
