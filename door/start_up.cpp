#include "door/start_up.h"

#include "door/command_line.h"
#include "door/desqview.h"
#include "door/door_config.h"
#include "door/file_exists.h"
#include "door/file_sharing.h"
#include "door/local_logon.h"
#include "door/out_of_memory.h"
#include "door/run_report.h"
#include "door/session_failure.h"
#include "dropfiles/caller_session.h"
#include "dropfiles/callinfo_bbs.h"
#include "dropfiles/door32_sys.h"
#include "dropfiles/door_sys.h"
#include "dropfiles/dorinfo.h"
#include "dropfiles/drop_file_size.h"
#include "dropfiles/number_text.h"
#include "dropfiles/pcboard_sys.h"
#include "output/colour_codes.h"
#include "output/output_state.h"
#include "output/print_text.h"
#include "platform/dos/dos.h"
#include "platform/pc/far_side.h"
#include "quillon/print.h"
#include "remote/caller_input.h"
#include "remote/remote_channel.h"
#include "screen/text_window.h"

namespace quillon {

DoorConfig doorConfig;

namespace {

constexpr int16_t startRetries = 5;
constexpr int16_t startRetryDelayCount = 2;

constexpr const char* usageLines[] = {
    "Example: DOOR DOORCONF.CFG        (for local or remote use)",
    "         DOOR DOORCONF.CFG LOCAL  (for local mode use)",
};

void DefineLocalWindows() {
  const uint16_t desqviewBuffer = DesqviewVideoBuffer();
  int16_t status;
  // The caller gets rows 1 to 23 of the 80 columns, the status window rows 24 and 25.
  DefineWindow(CallerWindow, 0, 1, 1, 23, 80, status);
  SetAnsiOutput(CallerWindow, status);
  DefineWindow(StatusWindow, 0, 24, 1, 25, 80, status);
  SetAnsiOutput(StatusWindow, status);
  // A segment of 0 means there is no DESQview buffer to draw in, and the windows keep their own.
  // Both are moved together, so that neither draws past DESQview.
  if (desqviewBuffer != 0) {
    SetVideoSegment(CallerWindow, int16_t(desqviewBuffer), status);
    SetVideoSegment(StatusWindow, int16_t(desqviewBuffer), status);
  }
  outputState.currentWindow = CallerWindow;
}

[[noreturn]] void FailWithUsage(const std::string& message) {
  SetLocalColour(lightRed, black);
  LocalWrite(LiteralText(message), true);  // it quotes the command tail
  SetLocalColour(yellow, black);
  for (const char* line : usageLines) LocalWrite(line, true);
  ReportFailure({message});
  doorConfig.exitCode = doorFailedExitCode;
  DosTerminate(doorConfig.exitCode);
}

void ReadFrameworkLines(const std::string& path) {
  std::string* const fields[] = {&doorConfig.dropFilePath, &doorConfig.boardName,
                                 &doorConfig.sysopFirstName, &doorConfig.sysopLastName};
  doorConfig.configPath = path;
  const std::string& name = doorConfig.configName;
  if (OpenText(doorConfig.configFile, path, TextMode::input, shareDenyNone) != dosOk) {
    FailStartUp("Configuration file ( " + name + " ) not found!", FailureCause());
  }
  // Refused before a line is read: the door keeps the file open for the application.
  const std::string refusal =
      OversizeCause(doorConfig.configFile.handle, path, "configuration file");
  if (!refusal.empty()) FailStartUp("Configuration file ( " + name + " ) is too large!", refusal);
  for (std::string* field : fields) {
    if (!ReadTextLine(doorConfig.configFile, *field)) {
      FailStartUp("Configuration file ( " + name + " ) has fewer than four lines!");
    }
  }
}

// Runs before the drop file is read, so a value the reader finds there replaces the one set here,
// as CALLINFO.BBS does with the logon time.
void SetDefaults() {
  keyboardTimeout = 300;
  doorConfig.localTextColour = lightCyan;
  doorConfig.morePromptLength = -1;
  doorConfig.fileNotFoundText = "File not found - Please report to sysop!";
  callerSession.timeOn = TimeOfDayText().substr(0, 5);
  StartSessionClock();
  doorConfig.exitCode = 0;
}

void ReadChosenDropFile() {
  const std::string& irq = doorConfig.irqOption;
  const std::string& address = doorConfig.addressOption;
  switch (doorConfig.bbsType) {
    case BbsType::LOCAL: LocalLogon(); break;
    case BbsType::PCB14: ReadPcboard14(irq, address); break;
    case BbsType::PCB121:
    case BbsType::PCB122: ReadPcboard12(irq, address); break;
    case BbsType::DOORSYS: ReadDoorSys(irq, address); break;
    case BbsType::WILDCAT: ReadCallinfoBbs(irq, address); break;
    case BbsType::RBBS: ReadDorinfo(irq, address); break;
    case BbsType::DOOR32: ReadDoor32Sys(irq, address); break;
  }
}

void LogStart() {
  // A local logon gives "start: node 1, caller JO DOE, LOCAL, local". Trim takes off the blank
  // that NumberText may put before a number.
  std::string line = "start: node " + Trim(NumberText(callerSession.nodeNumber)) + ", caller " +
                     callerSession.userName + ", " + BbsTypeName(doorConfig.bbsType);
  // The sysop gave a host path, so the log names that.
  if (doorConfig.bbsType != BbsType::LOCAL) {
    line += ", drop file " + (doorConfig.dropFileHanded ? DosHostName(doorConfig.dropFilePath)
                                                        : doorConfig.dropFilePath);
  }
  line += LocalSession() ? ", local"
                         : ", COM" + Trim(NumberText(callerSession.comPort)) + " at " +
                               Trim(NumberText(float(callerSession.baudRate)));
  LogEvent(line);
}

}  // namespace

// Ends the program without going through ExitDoor, so the drop file is not written back. The cause
// may be empty: ShowFailure and ReportFailure pass over empty lines.
void FailStartUp(const std::string& message, const std::string& cause) {
  ShowFailure({message, cause});
  doorConfig.exitCode = doorFailedExitCode;
  DosTerminate(doorConfig.exitCode);
}

// A switch, not a table, so that a type added later cannot go without its name.
std::string BbsTypeName(BbsType type) {
  switch (type) {
    case BbsType::LOCAL: return "LOCAL";
    case BbsType::PCB14: return "PCB14";
    case BbsType::PCB121: return "PCB121";
    case BbsType::PCB122: return "PCB122";
    case BbsType::DOORSYS: return "DOORSYS";
    case BbsType::WILDCAT: return "WILDCAT";
    case BbsType::RBBS: return "RBBS";
    case BbsType::DOOR32: return "DOOR32";
  }
  // Reached only by a value that is none of the enum's names.
  return "";
}

void StartDoor() {
  // Room for the failure's words and the largest write-back (a drop file is read whole).
  EndDoorWhenMemoryRunsOut(2 * size_t{longestDropFileBytes});
  ReadDoorSetup();
  // DOOR32.SYS names the caller's connection itself; every other layout's caller is on the
  // line the host was given.
  LineChosen(doorConfig.bbsType == BbsType::DOOR32);
  ReadCallerDropFile();
  NoteSessionStarted();
  LogStart();
}

void ReadCallerDropFile() {
  ReadChosenDropFile();
  callerSession.timeAdjustment = 0;
}

void ReadDoorSetup() {
  DefineLocalWindows();
  doorConfig.bbsType = BbsType::PCB14;

  DoorCommandLine tail = SplitCommandTail(CommandTail());
  // The host may have put a DOS path in place of the sysop's host path.
  doorConfig.configName = SplitCommandTail(CommandTailAsWritten()).configName;
  if (tail.configName.empty()) FailWithUsage("No configuration file given!");
  if (UpperCase(tail.configName) == "LOCAL" && !tail.moreWords) {
    FailWithUsage("Must still include a configuration file for local mode use!");
  }
  // Paths without a drive letter are on the configuration file's drive, as on a BBS that
  // starts its doors from their own drive.
  if (tail.configName.size() >= 2 && tail.configName[1] == ':') {
    DosSelectDrive(tail.configName[0]);
  }
  if (!FileExists(tail.configName)) {
    // The name is shown with the blank that ended it, as it stood on the command line.
    FailStartUp("Configuration file ( " + doorConfig.configName + (tail.moreWords ? " " : "") +
                    " ) not found!",
                FailureCause());
  }
  ReadFrameworkLines(tail.configName);
  // Line 1 is then only a placeholder: one configuration serves every node of a board.
  if (std::string handed = TakeDropFileOption(tail.rest); !handed.empty()) {
    doorConfig.dropFilePath = handed;
    doorConfig.dropFileHanded = true;
  }
  doorConfig.bbsType = BbsTypeOfDropFile(doorConfig.dropFilePath);
  TakeDoorOptions(tail.rest);

  doorConfig.fileSharing = ShareLoaded();
  if (doorConfig.fileSharing) SetSharingRetries(startRetries, startRetryDelayCount);
  if (TakeWord(tail.rest, "NETWORK")) doorConfig.fileSharing = true;
  // For BBSes that clear the screen the moment a door ends.
  doorConfig.pauseAtEnd = TakeWord(tail.rest, "PAUSE");
  // A mistyped word would otherwise pass unseen: PUASE gives no pause and says nothing.
  doorConfig.startUpWarnings.clear();
  for (const std::string& word : LeftOverWords(tail.rest)) {
    doorConfig.startUpWarnings.push_back(LeftOverWordWarning(word));
    ReportWarning(doorConfig.startUpWarnings.back());
  }

  SetDefaults();
}

}  // namespace quillon
