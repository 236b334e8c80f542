/*
 * Checks how a BEL character sounds in each bell mode by recording what reaches the hardware. A
 * handler in place of the video interrupt notes teletype characters, and port recorders note
 * writes to the timer and the speaker; both pass the call on, so the machine behaves as usual.
 * Each case sets two modes in turn, writes one BEL and compares the records with the expected
 * lists.
 */
#include <utility>
#include <vector>

#include "platform/pc/bios_video.h"
#include "platform/pc/cpu.h"
#include "platform/pc/io_bus.h"
#include "platform/pc/pit8253.h"
#include "platform/pc/speaker.h"
#include "tests/screen/screen_fixture.h"

namespace quillon {

namespace {

using PortWrite = std::pair<uint16_t, uint8_t>;

// The records are globals because the interrupt handler is a plain function with no object to keep
// them in. They must be cleared before each case.
std::vector<PortWrite> portWrites;
std::vector<uint8_t> teletypeCharacters;

void RecordingBiosVideo(Registers& regs) {
  if (High(regs.ax) == videoTeletype) teletypeCharacters.push_back(Low(regs.ax));
  BiosVideoService(regs);
}

// Passes every access on to the chip, noting the writes by port number.
class PortRecorder : public PortDevice {
 public:
  // Keeps a reference to the chip, which must outlive the recorder. The offsets it gets count from
  // the mapped base, so the base is added to record full port numbers.
  PortRecorder(uint16_t portBase, PortDevice& recorded) : base(portBase), chip(recorded) {}
  uint8_t Read(uint16_t offset) override QUILLON_REQUIRES(machineLock) { return chip.Read(offset); }
  void Write(uint16_t offset, uint8_t value) override QUILLON_REQUIRES(machineLock) {
    portWrites.emplace_back(uint16_t(base + offset), value);
    chip.Write(offset, value);
  }

 private:
  uint16_t base;
  PortDevice& chip;
};

std::vector<uint8_t> WritesTo(uint16_t port) {
  std::vector<uint8_t> values;
  for (const PortWrite& write : portWrites)
    if (write.first == port) values.push_back(write.second);
  return values;
}

TEST_F(ScreenTest, BellModes) {
  const std::vector<uint8_t> none;
  const std::vector<uint8_t> bel = {0x07};
  const std::vector<uint8_t> command = {0xB6};
  // Each divisor goes out low byte first: 0x0F00 is 3840 and 0x2800 is 10240. The larger one gives
  // the lower tone, so the second tone is the deeper.
  const std::vector<uint8_t> divisors = {0x00, 0x0F, 0x00, 0x28};
  const std::vector<uint8_t> speaker = {0x03, 0x01, 0x03, 0x01};  // gate was on, data off
  struct {
    int16_t before, mode;  // the mode set first, then the one the case sets
    const std::vector<uint8_t>& teletype;
    const std::vector<uint8_t>& command;
    const std::vector<uint8_t>& divisors;
    const std::vector<uint8_t>& speaker;
  } const cases[] = {
      {SilentBell, TwoToneBell, none, command, divisors, speaker},
      {TwoToneBell, BiosBell, bel, none, none, none},
      {TwoToneBell, SilentBell, none, none, none, none},
      // An unknown mode keeps the one before, whichever that was.
      {BiosBell, 7, bel, none, none, none},
      {SilentBell, 7, none, none, none, none},
      {TwoToneBell, 7, none, command, divisors, speaker},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " after " << c.before);
    ResetMachine();
    ResetScreenWindows();
    portWrites.clear();
    teletypeCharacters.clear();
    SetVector(biosVideoInterrupt, RecordingBiosVideo);
    // Done before the recorder is mapped, so this write is not among the recorded ones.
    Out(speakerPort, speakerGate);
    PortRecorder timerRecorder(pitBase, pit);
    // The qualified name is needed because the local list called speaker hides the device.
    PortRecorder speakerRecorder(speakerPort, quillon::speaker);
    MapPorts(pitBase, 4, timerRecorder);
    MapPorts(speakerPort, 1, speakerRecorder);
    Define(CallerWindow, 1, 1, 23, 80);
    SetBellMode(c.before);
    SetBellMode(c.mode);

    Write(CallerWindow, "\a");

    EXPECT_EQ(teletypeCharacters, c.teletype);
    EXPECT_EQ(WritesTo(pitBase + pitCommand), c.command);
    EXPECT_EQ(WritesTo(pitBase + pitChannel2), c.divisors);
    std::vector<uint8_t> speakerBits;
    for (uint8_t value : WritesTo(speakerPort))
      speakerBits.push_back(value & (speakerGate | speakerData));
    EXPECT_EQ(speakerBits, c.speaker);
    // The bell must leave the port as it found it, with the gate on and the data bit off.
    EXPECT_EQ(In(speakerPort) & (speakerGate | speakerData), speakerGate);
    // The recorders are local to this pass of the loop, so they must be unmapped before they go
    // out of scope.
    UnmapAllPorts();
  }
}

}  // namespace

}  // namespace quillon
