#pragma once
/// \file
/// A door's start and end, its settings, and what the sysop learns of a run.
/// StartDoor reads the command tail, the configuration file's first four lines and the BBS's
/// drop file (or asks a local caller for a name), opens the caller's port and leaves the
/// configuration file open for the door's own lines; ExitDoor writes the drop file back,
/// releases the port and ends the program. Between the two the door prints, asks and shows
/// files; every early end (carrier lost, time up, keyboard time-out, the sysop's F8) goes
/// through ExitDoor as well.
#include <cstdint>
#include <string>
#include <vector>

#include "quillon/text_file.h"

namespace quillon {

/// Which drop-file layout is read at start-up and written back at exit.
enum class BbsType {
  LOCAL,    ///< No drop file: a caller at the sysop's keyboard.
  PCB14,    ///< PCBOARD.SYS of PCBoard 14.
  PCB121,   ///< PCBOARD.SYS of PCBoard 12, the caller on COM1.
  PCB122,   ///< PCBOARD.SYS of PCBoard 12, the caller on COM2.
  DOORSYS,  ///< DOOR.SYS.
  WILDCAT,  ///< CALLINFO.BBS of Wildcat!.
  RBBS,     ///< An RBBS DORINFO file.
  DOOR32    ///< DOOR32.SYS, read and never written back.
};

/// The door's settings: the command line, the configuration file's first four lines, and the
/// values the application and the exit sequence share. One instance for the whole run.
struct DoorConfig {
  /// Configuration line 1, or the drop file the host handed over.
  std::string dropFilePath;
  bool dropFileHanded = false;       ///< The host named the drop file ("DROPFILE=").
  std::string boardName;             ///< Configuration line 2.
  std::string sysopFirstName;        ///< Configuration line 3.
  std::string sysopLastName;         ///< Configuration line 4.
  BbsType bbsType = BbsType::PCB14;  ///< The drop file's layout.
  std::string irqOption;             ///< The whole "IRQ=" word, or empty.
  std::string addressOption;         ///< The whole "ADDR=&H" word, or empty.
  int32_t lockedBaud = 0;            ///< The port's locked speed; 0 keeps the drop file's.
  bool fileSharing = false;          ///< SHARE loaded or NETWORK given.
  bool pauseAtEnd = false;           ///< PAUSE: the door's last screen waits for a key.
  /// Warnings about the command line, shown again on the local screen when the door ends.
  std::vector<std::string> startUpWarnings;
  /// A check of the set-up (DOOR --check): everything is read, nothing written, nobody waited
  /// for, and failures and warnings go into the report on standard output.
  bool checkOnly = false;
  std::string doorName;     ///< The door's name, set by the application.
  std::string doorVersion;  ///< The door's version, set by the application.
  uint8_t exitCode = 0;     ///< What ExitDoor ends the program with.

  std::string configPath;  ///< The configuration file's DOS path.
  /// The configuration file's name as the sysop wrote it (a host path, maybe), for messages.
  std::string configName;
  /// The configuration file, left open after line 4 for the application's own lines.
  TextFile configFile;

  // Defaults start-up sets for the status line and the file display.
  float localTextColour = 0;     ///< Restored after the status line is drawn.
  float morePromptLength = 0;    ///< The length the More prompt passes to the caller input.
  std::string fileNotFoundText;  ///< Shown for a text file that cannot be displayed.
};

/// The run's one set of door settings.
extern DoorConfig doorConfig;

/// The framework's start-up: the local windows, DESQview and SHARE, the command line, the
/// configuration file's first four lines, the defaults, and the drop-file reader that fills the
/// caller session. Returns with the configuration file open after line 4; every failure ends
/// the program with a message on the local screen.
void StartDoor();
/// StartDoor's first half, for a check of the set-up: everything up to the drop file.
void ReadDoorSetup();
/// StartDoor's second half: the drop file's reader, which opens the caller's port.
void ReadCallerDropFile();

/// A failure before the session exists: shown on the local screen in light red, with its
/// cause on a line of its own when there is one, reported as ShowFailure reports, and the
/// program ends with doorFailedExitCode; nothing is written back.
[[noreturn]] void FailStartUp(const std::string& message, const std::string& cause = "");

/// The word that selects the type ("PCB14", "DOORSYS", ...).
std::string BbsTypeName(BbsType type);

// What the sysop learns of a run beyond the local screen: a failure's lines on DOS's standard
// error device, and the run log's events (start, warnings, failures, how the run ended). DOS
// decides where each goes: the host's stderr, a log file (--log), or nowhere.

/// The exit code of a run that could not serve the caller or could not give the BBS its drop
/// file back.
constexpr uint8_t doorFailedExitCode = 1;

/// How a run that reached its exit sequence ended, for the run log.
enum class DoorEnd {
  normal,           ///< The door ended as it meant to.
  carrierLost,      ///< The caller hung up.
  timeUp,           ///< The caller's time ran out.
  keyboardTimeOut,  ///< No key came within the keyboard time-out.
  sysopReturn,      ///< The sysop sent the caller back to the BBS (F8).
  failed            ///< A failure ended the run.
};

/// A failure's lines (the first the message, the others its cause; empty ones are left out)
/// in light red on the local screen, on standard error, and as one line of the run log.
void ShowFailure(const std::vector<std::string>& lines);
/// ShowFailure without the local screen, for a failure that was shown some other way.
void ReportFailure(const std::vector<std::string>& lines);
/// The last failure reported, its lines joined by "; " as the run log has them; empty when
/// none was.
std::string LastFailure();
/// A warning on standard error and in the run log.
void ReportWarning(const std::string& text);
/// An event in the run log only.
void LogEvent(const std::string& text);
/// How the run ended, in the run log.
void LogDoorEnd(DoorEnd how);

/// A line of a check's report, on standard output, wrapped to fit the terminal.
void ReportLine(const std::string& text);
/// The report's width.
constexpr size_t reportColumns = 80;
/// The report's lines for `text`: cut at blanks (or, in a long path, after a separator), each
/// continuation indented two columns more than the line's words.
std::vector<std::string> WrapReportLine(const std::string& text);
/// How many lines of the report were marked as problems so far.
int ReportedProblems();
/// How a check's report marks what a sysop must look at.
constexpr const char* problemMark = "  !! ";

/// DOS's words for why the last DOS call failed.
std::string FailureCause();

/// The one way the door ends once start-up is done: what is queued for the caller goes out, the
/// drop file is written back, the sharing retries are put back, the port is released and the
/// program ends with `exitCode`. The run log learns `how` it ended. A drop file that cannot be
/// written back is a failure: its message in light red on the local screen (never to the
/// caller), reported as ShowFailure reports, and the failure's exit code.
[[noreturn]] void ExitDoor(DoorEnd how = DoorEnd::normal);

/// Whether a file can be opened for reading, without DOS's Abort, Retry, Fail question.
bool FileExists(const std::string& path);

}  // namespace quillon
