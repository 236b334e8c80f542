#include "screen/video_detection.h"

#include "platform/pc/bios_data.h"
#include "platform/pc/bios_video.h"
#include "platform/pc/cpu.h"
#include "platform/pc/memory.h"
#include "platform/pc/video_memory.h"
#include "screen/text_window.h"

namespace quillon {

void DetectVideoAdapter() {
  uint16_t equipment = PeekWord(biosDataSegment, equipmentWord);
  if ((equipment & equipmentVideoMask) == equipmentMonochrome) {
    windowLibrary.defaultSegment = monoVideoSegment;
    windowLibrary.noSnow = true;
    return;
  }
  windowLibrary.defaultSegment = colourVideoSegment;
  // An EGA or better answers with its configuration; a CGA BIOS leaves BL as it was.
  Registers regs;
  regs.ax = Word(videoAlternateSelect, 0);
  regs.bx = egaInformation;
  Interrupt(biosVideoInterrupt, regs);
  windowLibrary.noSnow = Low(regs.bx) != egaInformation;
}

}  // namespace quillon
