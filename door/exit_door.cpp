#include "door/exit_door.h"

#include "door/door_config.h"
#include "door/file_sharing.h"
#include "dropfiles/caller_session.h"
#include "dropfiles/callinfo_bbs.h"
#include "dropfiles/door_sys.h"
#include "dropfiles/dorinfo.h"
#include "dropfiles/pcboard_sys.h"
#include "platform/dos/dos.h"
#include "remote/remote_channel.h"

namespace {

// What DOS uses when nobody sets the retries.
constexpr int16_t dosDefaultRetries = 3;
constexpr int16_t dosDefaultRetryDelay = 1;

void WriteDropFile() {
  switch (doorConfig.bbsType) {
    case BbsType::PCB14: WritePcboard14(); break;
    case BbsType::PCB121:
    case BbsType::PCB122: WritePcboard12(); break;
    case BbsType::DOORSYS: WriteDoorSys(); break;
    case BbsType::WILDCAT: WriteCallinfoBbs(); break;
    case BbsType::RBBS: WriteDorinfo(); break;
    case BbsType::LOCAL: break;   // no BBS wrote a file
    case BbsType::DOOR32: break;  // read-only by convention
  }
}

}  // namespace

void ExitDoor() {
  // What the door printed last is still queued: closing the port now would cut it off.
  DrainCallerOutput();
  WriteDropFile();
  if (doorConfig.fileSharing) SetSharingRetries(dosDefaultRetries, dosDefaultRetryDelay);
  if (callerSession.baudRate != 1 && callerSession.comPortName != "COM0:") CloseRemotePort();
  DosTerminate(doorConfig.exitCode);
}
