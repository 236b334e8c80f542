/*
 * Resets the PC in one call: the CPU, then memory and BIOS data, then the chips and their ports,
 * then the interrupt vectors, and last the timer tick.
 */
#include "platform/pc/board.h"

#include "platform/pc/bios_data.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/pc/bios_system.h"
#include "platform/pc/bios_timer.h"
#include "platform/pc/bios_video.h"
#include "platform/pc/cga_status.h"
#include "platform/pc/cpu.h"
#include "platform/pc/io_bus.h"
#include "platform/pc/memory.h"
#include "platform/pc/pic8259.h"
#include "platform/pc/pit8253.h"
#include "platform/pc/speaker.h"
#include "platform/pc/timer_tick.h"
#include "platform/pc/uart8250.h"
#include "platform/pc/video_memory.h"

namespace quillon {

CgaStatus cgaStatus;

void ResetMachine() {
  // Takes the machine lock itself, and that lock is not recursive, so it stays outside the guard;
  // it also clears the vector table, so it precedes the SetVector calls.
  ResetCpu();
  {
    MachineGuard guard;
    ClearMemory();
    UnmapAllPorts();
    ResetBiosData();
    ResetKeyQueue();
    ResetBiosTickCount();
    ResetBiosSystem();
    ResetVideoMemory();

    pit.Reset();
    speaker.Reset();
    cgaStatus.Reset();
    // Must follow UnmapAllPorts, which would drop these mappings again.
    MapPorts(pitBase, 4, pit);
    MapPorts(speakerPort, 1, speaker);
    MapPorts(cgaStatusPort, 1, cgaStatus);
    ResetPics();
    ResetUarts();

    SetVector(biosVideoInterrupt, BiosVideoService);
    SetVector(biosKeyboardInterrupt, BiosKeyboardService);
    SetVector(biosSystemInterrupt, BiosSystemService);
    SetVector(IrqVector(0), BiosTimerService);
    SetVector(userTickInterrupt, BiosUserTick);
  }
  BootTimerTick();
}

}  // namespace quillon
