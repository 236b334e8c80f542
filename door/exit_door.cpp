#include "door/exit_door.h"

#include "door/door_config.h"
#include "door/file_sharing.h"
#include "dropfiles/caller_session.h"
#include "dropfiles/callinfo_bbs.h"
#include "dropfiles/door_sys.h"
#include "dropfiles/dorinfo.h"
#include "dropfiles/pcboard_sys.h"
#include "output/print_text.h"
#include "platform/dos/dos.h"
#include "quillon/print.h"
#include "remote/remote_channel.h"

namespace quillon {

namespace {

// What DOS uses when nobody sets the retries.
constexpr int16_t dosDefaultRetries = 3;
constexpr int16_t dosDefaultRetryDelayCount = 1;

// Empty when written back (or when there is nothing to write); otherwise why not.
std::string WriteDropFile() {
  switch (doorConfig.bbsType) {
    case BbsType::PCB14: return WritePcboard14();
    case BbsType::PCB121:
    case BbsType::PCB122: return WritePcboard12();
    case BbsType::DOORSYS: return WriteDoorSys();
    case BbsType::WILDCAT: return WriteCallinfoBbs();
    case BbsType::RBBS: return WriteDorinfo();
    case BbsType::LOCAL:   // no BBS wrote a file
    case BbsType::DOOR32:  // read-only by convention
      break;
  }
  return "";
}

// Below the door's last screen, on the sysop's side only: the frame the console leaves on
// the terminal keeps them, where a warning at start-up would be cleared with the screen.
void ShowStartUpWarnings() {
  if (doorConfig.startUpWarnings.empty()) return;
  SetLocalColour(yellow, black);
  for (const std::string& warning : doorConfig.startUpWarnings) {
    LocalWrite(LiteralText("warning: " + warning), true);
  }
}

}  // namespace

void ExitDoor(DoorEnd how) {
  // What the door printed last is still queued: closing the port now would cut it off.
  DrainCallerOutput();
  if (how == DoorEnd::failed) doorConfig.exitCode = doorFailedExitCode;
  if (doorConfig.checkOnly) DosTerminate(doorConfig.exitCode);
  ShowStartUpWarnings();
  const std::string notWritten = WriteDropFile();
  if (!notWritten.empty()) {
    // The caller's time and switches are lost to the BBS: the BBS must hear of it.
    ShowFailure({"Drop file ( " + doorConfig.dropFilePath + " ) not written back!", notWritten});
    doorConfig.exitCode = doorFailedExitCode;
  }
  LogDoorEnd(how);
  if (doorConfig.fileSharing) SetSharingRetries(dosDefaultRetries, dosDefaultRetryDelayCount);
  if (callerSession.baudRate != 1 && callerSession.comPortName != "COM0:") CloseRemotePort();
  DosTerminate(doorConfig.exitCode);
}

}  // namespace quillon
