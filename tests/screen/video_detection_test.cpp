#include <vector>

#include "platform/pc/bios_data.h"
#include "platform/pc/bios_video.h"
#include "platform/pc/cga_status.h"
#include "platform/pc/cpu.h"
#include "platform/pc/io_bus.h"
#include "platform/pc/memory.h"
#include "tests/screen/screen_fixture.h"

namespace quillon {

namespace {

// A CGA's BIOS has no EGA information service: BL comes back as it went in.
void CgaBiosVideo(Registers& regs) {
  if (High(regs.ax) == videoAlternateSelect) return;
  BiosVideoService(regs);
}

// A status register that plays a script of display-inactive bits, noting at each read
// whether the watched cell has been written yet.
class ScriptedStatus : public PortDevice {
 public:
  std::vector<uint8_t> script;
  size_t reads = 0;
  bool cellWrittenBeforeLastRead = false;

  uint8_t Read(uint16_t) override {
    if (Cell(1, 1).character != ' ') cellWrittenBeforeLastRead = true;
    uint8_t value = reads < script.size() ? script[reads] : uint8_t(reads & 1);
    ++reads;
    return value ? cgaDisplayInactive : 0;
  }
  void Write(uint16_t, uint8_t) override {}

 private:
  static VideoCell Cell(int row, int column) { return ReadVideoCell(0, row - 1, column - 1); }
};

TEST_F(ScreenTest, CellWaitsForTheStartOfARetraceOnlyOnACga) {
  struct {
    const char* name;
    bool cga;
    size_t reads;
  } const cases[] = {{"VGA", false, 0}, {"CGA", true, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMachine();
    ResetScreenWindows();
    if (c.cga) SetVector(biosVideoInterrupt, CgaBiosVideo);
    ScriptedStatus status;
    status.script = {1, 1, 0, 0, 1};  // in a retrace, display time, then the next retrace
    MapPorts(cgaStatusPort, 1, status);
    Define(CallerWindow, 1, 1, 23, 80);
    Write(CallerWindow, "A");
    EXPECT_EQ(Cell(1, 1).character, 'A');
    EXPECT_EQ(status.reads, c.reads);
    EXPECT_FALSE(status.cellWrittenBeforeLastRead);
    UnmapPorts(cgaStatusPort, 1);
  }
}

TEST_F(ScreenTest, MonochromeAdapterUsesSegmentB000AndItsOnePage) {
  uint16_t equipment = PeekWord(biosDataSegment, equipmentWord);
  PokeWord(biosDataSegment, equipmentWord, uint16_t(equipment | 0x0030));
  SetVector(biosVideoInterrupt, CgaBiosVideo);  // a mono adapter is never polled either
  int16_t status = 1;
  DefineWindow(CallerWindow, 2, 1, 1, 25, 80, status);
  EXPECT_EQ(status, WindowDone);
  Write(CallerWindow, "M");
  EXPECT_EQ(PeekByte(monoVideoSegment, 0), 'M');
  EXPECT_EQ(PeekByte(monoVideoSegment, 1), 0x07);
  EXPECT_EQ(PeekByte(colourVideoSegment, 2 * videoPageBytes), ' ');
  EXPECT_EQ(PeekByte(colourVideoSegment, 0), ' ');
}

}  // namespace

}  // namespace quillon
