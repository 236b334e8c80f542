// The BIOS services and board devices that the screen library and the console rely on.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pc/bios_data.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/pc/bios_video.h"
#include "platform/pc/board.h"
#include "platform/pc/cga_status.h"
#include "platform/pc/cpu.h"
#include "platform/pc/far_side.h"
#include "platform/pc/io_bus.h"
#include "platform/pc/memory.h"
#include "platform/pc/pit8253.h"
#include "platform/pc/speaker.h"
#include "platform/pc/video_memory.h"

namespace quillon {

namespace {

// Calls the simulated PC's BIOS by software interrupt, drives its devices through ports, and
// checks what they leave in registers, memory, video cells and cursor positions. The fixture
// resets the machine before a test, so a case works from power-on state plus what it sets up
// itself. It also clears this count and routes the bell hook in farSide to it, which lets a case
// tell how often the machine rang.
int bells = 0;

class BiosTest : public ::testing::Test {
 protected:
  // farSide goes back to its defaults before the hook is set, so no other hook carries over from
  // an earlier test.
  void SetUp() override {
    ResetMachine();
    bells = 0;
    farSide = FarSide{};
    farSide.soundBell = [] { ++bells; };
  }
  void TearDown() override { farSide = FarSide{}; }
  // Cases run in a loop start each from scratch, as a test of their own would.
  void Restart() {
    TearDown();
    SetUp();
  }

  // The register set is local, so whatever the service returns is dropped; a case that needs a
  // returned register builds its own Registers.
  static void Video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Registers regs;
    regs.ax = ax;
    regs.bx = bx;
    regs.cx = cx;
    regs.dx = dx;
    Interrupt(biosVideoInterrupt, regs);
  }
};

TEST_F(BiosTest, DataAreaDescribesAColourPcWithFourComPorts) {
  EXPECT_EQ(PeekWord(0, 0x400), 0x3F8);
  EXPECT_EQ(PeekWord(0, 0x402), 0x2F8);
  EXPECT_EQ(PeekWord(0, 0x404), 0x3E8);
  EXPECT_EQ(PeekWord(0, 0x406), 0x2E8);
  EXPECT_NE(PeekWord(0, 0x410) & 0x30, 0x30) << "equipment word must not say monochrome";
  EXPECT_EQ(PeekWord(0, 0x44A), 80);
  EXPECT_EQ(PeekWord(0, 0x463), 0x3D4);
}

TEST_F(BiosTest, UnmappedPortsReadFloatingBus) {
  EXPECT_EQ(In(0x1234), 0xFF);
  // The write must leave no trace: 55h is not read back from a port without a device.
  Out(0x1234, 0x55);
  EXPECT_EQ(In(0x1234), 0xFF);
}

TEST_F(BiosTest, CgaStatusAlternatesSoARetraceWaitEnds) {
  // Bit 0 has to differ between two reads in a row, so a loop waiting for either value ends.
  uint8_t first = In(0x3DA) & 1;
  uint8_t second = In(0x3DA) & 1;
  EXPECT_NE(first, second);
}

TEST_F(BiosTest, SetCursorKeepsOnePositionPerPage) {
  Video(0x0200, 0x0000, 0, 0x0C28);  // page 0, row 12, column 40
  // The high byte of BX is the page, and DX 0305h packs row 3 and column 5.
  Video(0x0200, 0x0100, 0, 0x0305);  // page 1
  int row, column;
  GetHardwareCursor(0, row, column);
  EXPECT_EQ(row, 12);
  EXPECT_EQ(column, 40);
  GetHardwareCursor(1, row, column);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(column, 5);
}

TEST_F(BiosTest, ScrollUpByOneLineBlanksTheNewBottomLine) {
  // Fills four columns although the scroll covers three, so column 3 shows whether a neighbour was
  // disturbed. Rows hold a, b and c, and scrolling by one leaves b, c and a blank.
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column)
      WriteVideoCell(0, row, column, {uint8_t('a' + row), 0x1E});
  Video(0x0601, 0x4F00, 0x0000, 0x0202);  // rows 0-2, columns 0-2, blank with 4Fh
  EXPECT_EQ(ReadVideoCell(0, 0, 0).character, 'b');
  EXPECT_EQ(ReadVideoCell(0, 1, 2).character, 'c');
  EXPECT_EQ(ReadVideoCell(0, 2, 1).character, ' ');
  EXPECT_EQ(ReadVideoCell(0, 2, 1).attribute, 0x4F);
  EXPECT_EQ(ReadVideoCell(0, 0, 3).character, 'a') << "column outside the rectangle moved";
}

TEST_F(BiosTest, ScrollByZeroLinesBlanksTheRectangle) {
  for (int row = 0; row < 3; ++row) WriteVideoCell(0, row, 1, {'x', 0x07});
  // CX 0001h and DX 0101h bound rows 0-1 of column 1, so the x in row 2 must survive. A count of
  // zero in AL blanks the whole rectangle instead of moving nothing.
  Video(0x0600, 0x1700, 0x0001, 0x0101);
  EXPECT_EQ(ReadVideoCell(0, 0, 1).character, ' ');
  EXPECT_EQ(ReadVideoCell(0, 1, 1).attribute, 0x17);
  EXPECT_EQ(ReadVideoCell(0, 2, 1).character, 'x');
}

// The scroll moves rows as blocks; each case is checked cell by cell against the rule: a
// cell inside the rectangle takes the cell `lines` below it, or a blank in the attribute.
TEST_F(BiosTest, ScrollMovesEveryCellOfTheRectangleAndNoOther) {
  // The bounds are inclusive, as the BIOS takes them in CX and DX.
  struct Case {
    uint8_t lines, top, left, bottom, right;
    bool monochrome;
  };
  const Case cases[] = {
      {1, 0, 0, 22, 79, false},   // the caller window
      {2, 5, 10, 9, 69, false},   // narrower than the screen
      {7, 3, 0, 6, 79, false},    // more lines than rows: blanked
      {1, 23, 0, 24, 79, false},  // the two bottom rows
      {3, 0, 5, 24, 5, false},    // one column
      {1, 2, 2, 20, 77, true},    // the monochrome adapter's memory
  };
  for (const Case& c : cases) {
    Restart();
    SCOPED_TRACE(testing::Message()
                 << int(c.lines) << " lines, rows " << int(c.top) << "-" << int(c.bottom)
                 << ", columns " << int(c.left) << "-" << int(c.right));
    // Set before the cells are written, so the fill, the scroll and the check run under the same
    // equipment word. The video bits are cleared first and the other bits kept.
    if (c.monochrome)
      PokeWord(biosDataSegment, equipmentWord,
               uint16_t((PeekWord(biosDataSegment, equipmentWord) & ~equipmentVideoMask) |
                        equipmentMonochrome));
    VideoCell before[textRows][textColumns];
    for (int row = 0; row < textRows; ++row)
      for (int column = 0; column < textColumns; ++column) {
        // Characters run from '!' to 'z', never a blank, so a blanked cell cannot pass for an
        // unmoved one. Going down a row adds 7 modulo 90, so a move by the wrong number of rows
        // shows up.
        before[row][column] = {uint8_t('!' + (row * 7 + column) % 90), uint8_t(row + column)};
        WriteVideoCell(0, row, column, before[row][column]);
      }
    // For the second case this gives AX 0602h, CX 050Ah and DX 0945h: two lines, from row 5,
    // column 10 to row 9, column 69.
    Video(uint16_t(0x0600 | c.lines), 0x5A00, uint16_t(c.top << 8 | c.left),
          uint16_t(c.bottom << 8 | c.right));
    int height = c.bottom - c.top + 1;
    // In the third case rows 3-6 are 4 high, so 7 lines count as 4; row 3 + 4 = 7 lies past row 6
    // and every row becomes blank.
    int lines = c.lines > height ? height : c.lines;
    for (int row = 0; row < textRows; ++row)
      for (int column = 0; column < textColumns; ++column) {
        VideoCell expected = before[row][column];
        // With one line over rows 0-22, row 21 takes row 22, row 22 turns blank and row 23 stays
        // as it was.
        if (row >= c.top && row <= c.bottom && column >= c.left && column <= c.right)
          expected = row + lines <= c.bottom ? before[row + lines][column] : VideoCell{' ', 0x5A};
        VideoCell cell = ReadVideoCell(0, row, column);
        // The assertion leaves the test at the first wrong cell, which avoids a failure for each
        // cell of a misplaced block.
        ASSERT_EQ(cell.character, expected.character) << row << "," << column;
        ASSERT_EQ(cell.attribute, expected.attribute) << row << "," << column;
      }
  }
}

// Memory and the port space are given back as zero pages on reset, not cleared by hand.
TEST_F(BiosTest, AResetLeavesNoMemoryOrPortOfTheRunBefore) {
  PokeByte(0x1000, 0x0000, 0xAA);
  // 9FFF:000F is linear address 9FFFFh, the last byte below 640 KB.
  PokeByte(0x9FFF, 0x000F, 0x55);
  // Puts a device on eight ports, so the FFh read after the reset shows that the mapping itself is
  // gone.
  MapPorts(0x300, 8, cgaStatus);
  ResetMachine();
  EXPECT_EQ(PeekByte(0x1000, 0x0000), 0);
  EXPECT_EQ(PeekByte(0x9FFF, 0x000F), 0);
  EXPECT_EQ(In(0x300), 0xFF) << "an unmapped port";
  EXPECT_EQ(ReadVideoCell(0, 0, 0).attribute, 0x07) << "video memory as the BIOS leaves it";
}

// Every byte of both adapters' pages, the unused tail of each page too, and none past them.
TEST_F(BiosTest, AResetBlanksEveryVideoPageWhiteOnBlack) {
  struct Region {
    uint16_t segment;
    uint32_t bytes;
  };
  const Region regions[] = {{colourVideoSegment, videoPages * videoPageBytes},
                            {monoVideoSegment, videoPageBytes}};
  for (const Region& region : regions) {
    for (uint32_t offset = 0; offset < region.bytes; ++offset)
      PokeByte(region.segment, uint16_t(offset), 0xAA);
  }
  // Dirties the first byte past the colour pages; it must come back as zero, not as a blank.
  PokeByte(colourVideoSegment, videoPages * videoPageBytes, 0xAA);
  ResetMachine();
  for (const Region& region : regions) {
    // Steps by cell: the character is at the even offset and its attribute at the odd one after
    // it.
    for (uint32_t offset = 0; offset < region.bytes; offset += 2) {
      ASSERT_EQ(PeekByte(region.segment, uint16_t(offset)), ' ') << region.segment << ":" << offset;
      ASSERT_EQ(PeekByte(region.segment, uint16_t(offset + 1)), 0x07)
          << region.segment << ":" << offset;
    }
  }
  EXPECT_EQ(PeekByte(colourVideoSegment, videoPages * videoPageBytes), 0) << "past the last page";
  EXPECT_EQ(PeekByte(monoVideoSegment, videoPageBytes), 0) << "past the monochrome page";
}

TEST_F(BiosTest, TeletypeBelRingsWithoutMovingTheCursor) {
  // AH 0Eh is teletype output and AL 07h the BEL character, which must not be drawn or advance the
  // cursor.
  Video(0x0E07);
  EXPECT_EQ(bells, 1);
  int row, column;
  GetHardwareCursor(0, row, column);
  EXPECT_EQ(row * 80 + column, 0);
}

TEST_F(BiosTest, EgaInformationAnswersAsAVga) {
  Registers regs;
  regs.ax = 0x1200;
  regs.bx = 0x0010;
  Interrupt(biosVideoInterrupt, regs);
  // A BIOS without this call leaves BL at 10h, and programs detect an EGA or better by seeing it
  // change.
  EXPECT_NE(Low(regs.bx), 0x10);
}

TEST_F(BiosTest, KeyboardBufferKeepsOrderAndExtendedKeys) {
  ASSERT_TRUE(PushKey('a', 0x1E));
  ASSERT_TRUE(PushKey(0, 0x44));  // F10
  Registers check;
  check.ax = 0x0100;
  // Function 1 only looks: it clears the zero flag and returns the key, scan code 1Eh over 'a'
  // (61h), but leaves it in the buffer. The first read below must therefore return the same key.
  Interrupt(biosKeyboardInterrupt, check);
  EXPECT_FALSE(check.zero);
  EXPECT_EQ(check.ax, 0x1E61);
  for (uint16_t expected : {uint16_t{0x1E61}, uint16_t{0x4400}}) {
    Registers read;
    read.ax = 0x0000;
    Interrupt(biosKeyboardInterrupt, read);
    EXPECT_EQ(read.ax, expected);
  }
  // AX has to be loaded again, since the earlier call returned a key in it.
  check.ax = 0x0100;
  Interrupt(biosKeyboardInterrupt, check);
  EXPECT_TRUE(check.zero);
}

TEST_F(BiosTest, KeyboardBufferHoldsFifteenKeys) {
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(PushKey(uint8_t('a' + i), 0));
  // The refused key must not overwrite a waiting one; the loop below still finds 'a' to 'o' in
  // order.
  EXPECT_FALSE(PushKey('z', 0));
  uint16_t key;
  for (int i = 0; i < 15; ++i) {
    ASSERT_TRUE(TakeKey(key));
    EXPECT_EQ(Low(key), 'a' + i);
  }
  EXPECT_FALSE(TakeKey(key));
}

// A paste: what does not fit in the buffer waits in the keyboard's queue and follows in order,
// extended keys among it as they were typed; the queue too has an end.
TEST_F(BiosTest, KeysTypedPastAFullBufferFollowInOrder) {
  std::vector<uint16_t> typed;
  for (int i = 0; i < 200; ++i) {
    // Keys 49, 99, 149 and 199 are extended: character 0 with scan code 44h.
    const bool extended = i % 50 == 49;
    const uint16_t key = extended ? Word(0x44, 0) : Word(0, uint8_t(' ' + i % 90));
    typed.push_back(key);
    ASSERT_TRUE(TypeKey(Low(key), High(key)));
  }
  // PushKey addresses the buffer alone and fails here, while TypeKey went on accepting keys into
  // the queue.
  EXPECT_FALSE(PushKey('z', 0)) << "the buffer is full";
  std::vector<uint16_t> taken;
  uint16_t key;
  // Taking 100 keys goes well past the buffer's fifteen, so it has to be refilled from the queue
  // along the way.
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(TakeKey(key));
    taken.push_back(key);
  }
  ASSERT_TRUE(TypeKey('!', 0)) << "typed while keys wait: after them";
  typed.push_back(Word(0, '!'));
  Registers check;
  check.ax = 0x0100;
  Interrupt(biosKeyboardInterrupt, check);
  // Entry 100 is ' ' + 100 % 90, which is '*'; seeing it here shows that the '!' just typed did
  // not jump ahead.
  EXPECT_EQ(check.ax, typed[100]);
  while (TakeKey(key)) taken.push_back(key);
  EXPECT_EQ(taken, typed);

  // Fills the buffer's fifteen places and then the whole queue, so the next key has nowhere to go.
  for (size_t i = 0; i < 15 + keyQueueCapacity; ++i) ASSERT_TRUE(TypeKey('a', 0));
  EXPECT_FALSE(TypeKey('b', 0));
  ResetMachine();
  EXPECT_FALSE(KeyWaiting()) << "power-on empties the queue";
}

TEST_F(BiosTest, SpeakerToneOnChannelTwoRingsOnceForATwoToneBeep) {
  // B6h selects channel 2, low byte then high byte, square wave; the bytes 00h and 0Fh then make a
  // count of 0F00h.
  Out(0x43, 0xB6);
  Out(0x42, 0x00);
  Out(0x42, 0x0F);
  {
    // The lock covers just this direct look at the timer's state and is released before the next
    // port access.
    MachineGuard guard;
    EXPECT_EQ(pit.Channel(2).reload, 0x0F00);
  }
  uint8_t before = In(0x61);
  // Bits 0 and 1 of port 61h gate channel 2 and let it through to the speaker; writing the old
  // value back ends the tone.
  Out(0x61, before | 0x03);
  Out(0x61, before);
  // A second tone of another pitch follows at once, and the pair must count as one ring.
  Out(0x43, 0xB6);
  Out(0x42, 0x00);
  Out(0x42, 0x28);
  Out(0x61, before | 0x03);
  Out(0x61, before);
  EXPECT_EQ(bells, 1);
  EXPECT_EQ(In(0x61) & 0x03, before & 0x03);
}

}  // namespace

}  // namespace quillon
