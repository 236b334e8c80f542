// A text written in one call, where plain characters go into video memory a run at a time,
// must leave the screen, the window records and the hardware cursor exactly as the same text
// written one byte per call.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/pc/bios_data.h"
#include "platform/pc/bios_timer.h"
#include "platform/pc/memory.h"
#include "platform/pc/timer_tick.h"
#include "tests/screen/screen_fixture.h"

namespace quillon {

namespace {

struct Layout {
  const char* name;
  int top, left, bottom, right;
  bool ansi, wordWrap;
  uint16_t segment = 0;  // the video segment set for the window; 0 keeps the adapter's
};

const Layout layouts[] = {
    {"full width, plain", 1, 1, 23, 80, false, false},
    {"full width, ANSI, word wrap", 1, 1, 23, 80, true, true},
    {"narrow, ANSI", 5, 11, 10, 20, true, false},
    {"narrow, plain, word wrap", 5, 11, 10, 20, false, true},
    {"one row, ANSI, word wrap", 24, 1, 24, 80, true, true},
    {"one column", 3, 40, 8, 40, false, false},
    // Cells past the end of the first megabyte wrap to its start, as on an 8086.
    {"a video segment at the top of memory", 1, 1, 23, 80, true, true, 0xFFF0},
};

const char* const texts[] = {
    "Hello, world",
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one long text, on two lines
    "A line that runs well past the right edge of any of the windows, and then some more "
    "words so that it wraps twice in the narrow ones",
    "tab\tstops\tand\rCR\nLF\bBS\fFF after",
    "\x1b[1;33;44mColoured\x1b[0m plain \x1b[5mblinking\x1b[7m reversed\x1b[m",
    "\x1b[5;3HPlaced\x1b[2A\x1b[10Cmoved\x1b[s\x1b[u\x1b[K\x1b[2J cleared",
    "\x1b[=7hwrap mode\x1b[?7l then unknown \x1bX lone escape",
    "glyphs \x01\x02\x03\x7f\xb0\xb1\xb2\xdb and a split sequence \x1b",
    "[31mred after the split",
    "wordwithoutanyblanksatalltobreakatsoitbreaksattheedgeinsteadofmovingawordandgoeson",
    "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
    "scrolled to the bottom and past it\r\nonce more",
};

struct Outcome {
  std::vector<uint8_t> video;
  TextWindow window;
  Position hardwareCursor;
};

class GlyphRunTest : public ScreenTest {
 protected:
  // The BIOS data area, which the wrapping layout writes over, must be the same for both
  // writings: no tick counts in it, and its count does not start from the time of day.
  void SetUp() override {
    StopTimerTick();
    ScreenTest::SetUp();
    PokeWord(biosDataSegment, biosTickCount, 0);
    PokeWord(biosDataSegment, biosTickCount + 2, 0);
  }
  void TearDown() override { StartTimerTick(); }

  Outcome Run(const Layout& layout, const std::vector<std::string>& pieces, bool byteByByte) {
    SetUp();
    SetBellMode(SilentBell);
    Fill(1, 1, 25, 80, '.');
    Define(CallerWindow, layout.top, layout.left, layout.bottom, layout.right);
    int16_t status;
    if (layout.ansi) SetAnsiOutput(CallerWindow, status);
    if (layout.segment != 0) SetVideoSegment(CallerWindow, int16_t(layout.segment), status);
    SetWordWrap(CallerWindow, layout.wordWrap, status);
    UseAttribute(CallerWindow, 0x1E);
    for (const std::string& piece : pieces) {
      if (byteByByte) {
        for (char byte : piece) Write(CallerWindow, std::string(1, byte));
      } else {
        Write(CallerWindow, piece);
      }
    }
    const uint8_t* memory = RealPointer(0, 0);
    const uint8_t* video = RealPointer(colourVideoSegment, 0);
    std::vector<uint8_t> cells(video, video + videoPageBytes);
    if (layout.segment != 0) cells.assign(memory, memory + memorySize);
    return {cells, textWindows[0], HardwareCursor()};
  }

  void Compare(const Layout& layout, const std::vector<std::string>& pieces) {
    const Outcome runs = Run(layout, pieces, false);
    const Outcome bytes = Run(layout, pieces, true);
    EXPECT_EQ(runs.video, bytes.video);
    EXPECT_TRUE(runs.window == bytes.window);
    EXPECT_EQ(runs.hardwareCursor, bytes.hardwareCursor);
  }
};

TEST_F(GlyphRunTest, RunsLeaveWhatOneByteAtATimeLeaves) {
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    std::vector<std::string> all;
    for (const char* text : texts) {
      SCOPED_TRACE(text);
      Compare(layout, {text});
      all.emplace_back(text);
    }
    SCOPED_TRACE("all texts one after the other");
    Compare(layout, all);
  }
}

TEST_F(GlyphRunTest, RandomTextsLeaveWhatOneByteAtATimeLeaves) {
  // Letters and blanks mostly, with every byte the writer treats on its own and pieces of
  // escape sequences among them.
  const std::vector<std::string> atoms = {
      "a",    "b", "Z", " ", " ", "\r",    "\n",      "\b",       "\t",   "\a",   "\f",
      "\x1b", "[", "3", ";", "m", "\x1b[", "\x1b[0m", "\x1b[44m", "\x01", "\xdb", "words "};
  std::mt19937 random(20261225);
  for (int round = 0; round < 60; ++round) {
    const Layout& layout = layouts[size_t(round) % std::size(layouts)];
    std::vector<std::string> pieces(3);
    for (std::string& piece : pieces)
      for (int i = 0; i < 120; ++i) piece += atoms[random() % atoms.size()];
    SCOPED_TRACE(layout.name);
    SCOPED_TRACE(round);
    Compare(layout, pieces);
  }
}

}  // namespace

}  // namespace quillon
