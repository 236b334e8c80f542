// A small program for the console's end-to-end test: it paints known cells straight into video
// memory, puts the cursor somewhere with the BIOS, then shows the keys it is given.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos/dos.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/pc/bios_video.h"
#include "platform/pc/cpu.h"
#include "platform/pc/far_side.h"
#include "platform/pc/memory.h"
#include "platform/pc/video_memory.h"
#include "quillon/host.h"

namespace quillon {

namespace {

void Put(int row, int column, const char* text, uint8_t attribute) {
  for (; *text; ++text, ++column) {
    uint8_t* cell = RealPointer(colourVideoSegment, uint16_t((row * textColumns + column) * 2));
    cell[0] = uint8_t(*text);
    cell[1] = attribute;
  }
}

void SetCursor(int row, int column) {
  Registers regs;
  regs.ax = Word(videoSetCursor, 0);
  regs.bx = 0;
  regs.dx = Word(uint8_t(row), uint8_t(column));
  Interrupt(biosVideoInterrupt, regs);
}

bool TailHas(const char* word) {
  std::string tail = CommandTail();
  for (char& c : tail) c = char(std::toupper(static_cast<unsigned char>(c)));
  return tail.find(word) != std::string::npos;
}

void ProbeProgram() {
  LineChosen(false);  // no drop file hands a caller over: the terminal is the sysop's
  Put(0, 0, "QUILLON PROBE", 0x1E);
  Put(1, 0, "\x01", 0x0C);
  Put(1, 1, "\x7f", 0x0A);
  Put(1, 2, "\xb0", 0x09);
  Put(1, 3, "\xdb", 0x4F);
  Put(1, 4, "B", 0x8E);
  Put(1, 5, "\xff", 0x20);
  Put(2, 79, ">", 0x07);
  Put(3, 0, "<", 0x07);
  Put(24, 79, "#", 0x70);
  SetCursor(10, 20);
  if (TailHas("QUICK")) return;
  if (TailHas("WAIT"))
    for (;;) GiveUpTimeSlice();

  Put(12, 0, "KEYS:", 0x07);
  for (int count = 0; count < 12;) {
    uint16_t key;
    if (!TakeKey(key)) {
      GiveUpTimeSlice();
      continue;
    }
    char text[8];
    std::snprintf(text, sizeof text, "%02X/%02X", Low(key), High(key));
    Put(13, count * 6, text, 0x07);
    ++count;
    SetCursor(13, count * 6);
    if (Low(key) == 'q') break;
  }
  Put(20, 0, "DONE", 0x07);
}

}  // namespace

}  // namespace quillon

int main(int argc, char** argv) {
  return quillon::RunDoorProgram(argc, argv, quillon::ProbeProgram);
}
