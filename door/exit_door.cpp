#include "door/exit_door.h"

#include "door/door_config.h"
#include "door/file_sharing.h"
#include "dropfiles/caller_session.h"
#include "dropfiles/pcboard_sys.h"
#include "platform/dos/dos.h"

namespace {

// What DOS uses when nobody sets the retries.
constexpr int16_t dosDefaultRetries = 3;
constexpr int16_t dosDefaultRetryDelay = 1;

void WriteDropFile() {
  switch (doorConfig.bbsType) {
    case BbsType::PCB14: WritePcboard14(); break;
    case BbsType::PCB121:
    case BbsType::PCB122: WritePcboard12(); break;
    // The other layouts have no reader yet, so no session of theirs reaches the exit.
    case BbsType::DOORSYS:
    case BbsType::WILDCAT:
    case BbsType::RBBS:
    case BbsType::LOCAL: break;
  }
}

}  // namespace

void ExitDoor() {
  WriteDropFile();
  if (doorConfig.fileSharing) SetSharingRetries(dosDefaultRetries, dosDefaultRetryDelay);
  if (callerSession.baudRate != 1 && callerSession.comPortName != "COM0:") {
    // The serial driver's SetCtsFlow off and ClosePort on port `comPort` release the caller's
    // line here once the remote channel opens it.
  }
  DosTerminate(doorConfig.exitCode);
}
