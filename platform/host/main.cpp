#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/host/config_drive.h"
#include "platform/host/console/console.h"
#include "platform/host/console/console_charset.h"
#include "platform/host/dropfile_drive.h"
#include "platform/host/host_options.h"
#include "platform/host/signals.h"
#include "platform/host/standard_devices.h"
#include "platform/host/web_client.h"
#include "platform/host/wire/line.h"
#include "platform/pc/board.h"
#include "platform/pc/far_side.h"
#include "platform/pc/power.h"
#include "platform/pc/program_name.h"

namespace quillon {

namespace {

constexpr uint8_t doorFailedExitCode = 1;

// After the door's own words on a missing command tail, where the sysop can read them.
void SuggestHelp() {
  if (StandardErrorFree()) {
    std::fprintf(stderr, "%ssee %s --help\n", MessagePrefix().c_str(), ProgramName().c_str());
  }
}

ConsoleCharset reportCharset;

// The report in the locale's charset, CP437's control glyphs included, so that nothing a
// configuration or a node file holds reaches the terminal as a control byte.
void WriteReport(const char* bytes, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    if (c == '\r' && i + 1 < count && bytes[i + 1] == '\n') continue;
    if (c == '\n') out += '\n';
    else AppendCellGlyph(out, reportCharset, c);
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

// A check opens no line: a connection the drop file says the BBS handed over is taken as
// given.
HandOverAnswer TakeHandOverAsGiven(int, const LineHandOver&, std::string&) {
  return HandOverAnswer::line;
}

// The machine of a check or a list, which writes nothing: no run log, disks write-protected,
// no line, no console; its words on standard output through `output`, DOS's standard error to
// `errorFd`. False, with the reason on stderr, when the web key cannot be had.
bool StartReadOnlyMachine(const HostOptions& options, const std::string& writtenTail,
                          void (*output)(const char*, size_t), int errorFd) {
  std::string error, warning;
  if (!LoadWebKey(options.apiKeyFile, error, warning)) {
    std::fprintf(stderr, "%s%s\n", MessagePrefix().c_str(), error.c_str());
    return false;
  }
  if (!warning.empty()) {
    std::fprintf(stderr, "%swarning: %s\n", MessagePrefix().c_str(), warning.c_str());
  }
  StartWebClient();
  ResetMachine();
  InstallDos(options.commandTail, options.drives, writtenTail);
  SetDisksWriteProtected(true);
  SetStandardOutput(output);
  SetStandardDevices(false, errorFd);
  farSide.handOverLine = TakeHandOverAsGiven;
  return true;
}

// The door's check; its report on standard output.
int RunCheck(const HostOptions& options, const std::string& writtenTail, DoorProgram check) {
  if (!check) {
    std::fprintf(stderr, "%s--check: this door has no check of its set-up\n",
                 MessagePrefix().c_str());
    return 2;
  }
  reportCharset = LocaleCharset();
  if (!StartReadOnlyMachine(options, writtenTail, WriteReport, -1)) return 2;
  check();
  DosTerminate(0);
}

// A list's words are the door's own, made for programs outside the PC (UTF-8 text, JSON):
// they go out as they are.
void WriteList(const char* bytes, size_t count) {
  std::fwrite(bytes, 1, count, stdout);
  std::fflush(stdout);
}

// The door's list of what it reads: the list on standard output, what went wrong on standard
// error.
int RunList(const HostOptions& options, const std::string& writtenTail, ListProgram list) {
  if (!list) {
    std::fprintf(stderr, "%s--list: this door has no list to give\n", MessagePrefix().c_str());
    return 2;
  }
  if (!StartReadOnlyMachine(options, writtenTail, WriteList, STDERR_FILENO)) return 2;
  list(options.json ? ListForm::json : ListForm::text);
  DosTerminate(0);
}

}  // namespace

void NameDoorProgram(const std::string& name) { SetProgramName(name); }

// The machine's start, as a C main would be: the door's own main hands over its program.
int RunDoorProgram(int argc, char** argv, DoorProgram program, DoorProgram check,
                   ListProgram list) {
  HostOptions options;
  switch (ParseHostOptions(argc, argv, options)) {
    case OptionsOutcome::exitOk: return 0;
    case OptionsOutcome::exitError: return wrongOptionExitCode;
    case OptionsOutcome::run: break;
  }
  return RunDoorProgram(options, program, check, list);
}

int RunDoorProgram(const HostOptions& given, DoorProgram program, DoorProgram check,
                   ListProgram list) {
  HostOptions options = given;
  // The configuration's drive first: a drop file beside it is then reached through it.
  HandConfigFile(options);
  if (!HandDropFile(options)) return 2;
  if (options.check) return RunCheck(options, given.commandTail, check);
  if (options.list) return RunList(options, given.commandTail, list);
  if (std::string problem; !options.log.empty() && !OpenRunLog(options.log, problem)) {
    std::fprintf(stderr, "%s--log %s: %s\n", MessagePrefix().c_str(), options.log.c_str(),
                 problem.c_str());
    return wrongOptionExitCode;
  }
  std::string keyError, keyWarning;
  if (!LoadWebKey(options.apiKeyFile, keyError, keyWarning)) {
    std::fprintf(stderr, "%s%s\n", MessagePrefix().c_str(), keyError.c_str());
    return 2;
  }
  StartWebClient();
  InstallSignalHandlers();
  ResetMachine();
  InstallDos(options.commandTail, options.drives, given.commandTail);
  SetClockRate(options.clockRate);
  SetDiskDelay(std::chrono::milliseconds(options.diskDelayMs));
  // A terminal a BBS gave the door may be relayed to the caller, whatever the door can see of
  // it: with a caller on a line the sysop's console is only where --console names it.
  std::string console = options.console;
  if (console.empty() && !options.line.empty() && options.line != "none") console = "none";
  LineOptions line;
  line.pace = options.pace;
  line.telnet = options.telnet;
  line.utf8 = options.utf8;
  line.listenWait = std::chrono::milliseconds(long(options.listenWaitSeconds * 1000));
  // The line first, so that the console keeps off the caller's terminal.
  if (!OpenCallerLine(options.line, line)) {
    if (LineWronglyNamed()) return wrongOptionExitCode;
    DosLogLine("failure: " + LineFailure());
    DosTerminate(doorFailedExitCode);
  }
  // Without a --line the program may yet be handed its caller on standard input and output:
  // the console draws nothing until it knows that terminal is the sysop's.
  if (!StartConsole(console, LineTerminal(), true)) PowerOff(wrongOptionExitCode);
  if (!options.line.empty()) ReleaseConsole();  // a listen: caller is waited for with it showing
  if (!AttachCallerLine()) {
    DosLogLine("failure: " + LineFailure());
    DosTerminate(doorFailedExitCode);
  }
  ConnectStandardDevices();
  if (!keyWarning.empty()) ReportToHost("warning: " + keyWarning);
  if (options.commandTail.empty()) AddEndRoutine(SuggestHelp);
  program();
  DosTerminate(0);
}

}  // namespace quillon
