#include "platform/pc/bios_data.h"

#include "platform/pc/bios_video.h"
#include "platform/pc/memory.h"
#include "platform/pc/video_memory.h"

namespace quillon {

void ResetBiosData() {
  for (int i = 0; i < 4; ++i)
    PokeWord(biosDataSegment, uint16_t(comAddressTable + 2 * i), comBaseAddresses[i]);
  // Gives 0001h + 0020h + 0800h = 0821h.
  PokeWord(biosDataSegment, equipmentWord,
           equipmentFloppy | equipmentColour80 | equipmentSerialPorts4);
  // Equal head and tail mean an empty buffer.
  PokeWord(biosDataSegment, keyboardHead, keyboardBufferStart);
  PokeWord(biosDataSegment, keyboardTail, keyboardBufferStart);
  PokeByte(biosDataSegment, videoMode, 3);
  PokeWord(biosDataSegment, screenColumnsWord, textColumns);
  PokeWord(biosDataSegment, videoPageSize, videoPageBytes);
  PokeWord(biosDataSegment, videoPageStart, 0);
  for (int page = 0; page < 8; ++page)
    PokeWord(biosDataSegment, uint16_t(cursorPositions + 2 * page), 0);
  PokeWord(biosDataSegment, cursorShape, cursorUnderline);
  PokeByte(biosDataSegment, activeVideoPage, 0);
  PokeWord(biosDataSegment, crtControllerBase, 0x3D4);
  // The number of the last row, counted from 0: 24 for 25 rows.
  PokeByte(biosDataSegment, screenRowsLess1, textRows - 1);
}

}  // namespace quillon
