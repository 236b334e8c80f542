/*
 * Spreads what happened in a run over the local screen, DOS's standard devices and the run log.
 * ShowFailure paints the lines and hands them on to ReportFailure. When only a check is wanted,
 * failures and warnings go to standard output with a mark in front instead of to the error device
 * and the log.
 */
#include "door/run_report.h"

#include <algorithm>

#include "door/door_config.h"
#include "door/pc_colours.h"
#include "output/print_text.h"
#include "platform/dos/dos.h"

namespace {

// LogDoorEnd picks a word by the number of its DoorEnd, so the order here must be that enum's.
constexpr const char* endWords[] = {"normal",        "carrier lost",       "time up",
                                    "keyboard time-out", "sysop's return", "failure"};

void WriteStandardError(const std::string& text) {
  const std::string line = LiteralText(text) + "\r\n";
  uint16_t done;
  DosWrite(standardError, line.data(), uint16_t(line.size()), done);
}

}  // namespace

void ShowFailure(const std::vector<std::string>& lines) {
  SetLocalColour(lightRed, black);
  for (const std::string& line : lines) {
    // A cause may quote a drop file's bytes: they are shown, never obeyed.
    if (!line.empty()) LocalWrite(LiteralText(line), true);
  }
  ReportFailure(lines);
}

void ReportLine(const std::string& text) {
  const std::string line = text + "\r\n";
  uint16_t done;
  // DOS takes a 16-bit count, so a text beyond 65535 bytes loses its tail, line end included.
  DosWrite(standardOutput, line.data(), uint16_t(std::min<size_t>(line.size(), 0xFFFF)), done);
}

void ReportFailure(const std::vector<std::string>& lines) {
  if (doorConfig.checkOnly) {
    for (const std::string& line : lines) {
      if (!line.empty()) ReportLine(problemMark + line);
    }
    return;
  }
  std::string logged = "failure:";
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    WriteStandardError(line);
    // The colon shows that no line has been added yet: "A" and "B" become "failure: A; B".
    logged += (logged.back() == ':' ? " " : "; ") + line;
  }
  LogEvent(logged);
}

void ReportWarning(const std::string& text) {
  if (doorConfig.checkOnly) {
    ReportLine(problemMark + text);
    return;
  }
  WriteStandardError("warning: " + text);
  LogEvent("warning: " + text);
}

void LogEvent(const std::string& text) { DosLogLine(text); }

void LogDoorEnd(DoorEnd how) { LogEvent(std::string("end: ") + endWords[int(how)]); }

std::string FailureCause() {
  const std::string cause = DosErrorCause();
  return cause.empty() ? "DOS gave no reason" : cause;
}
