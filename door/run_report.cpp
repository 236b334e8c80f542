/*
 * Puts failures, warnings and report lines where the sysop can find them. A failure goes from
 * ShowFailure to the local screen and on to ReportFailure, which keeps its text for LastFailure.
 * There doorConfig.checkOnly picks the route: in a check, marked lines go through ReportLine,
 * which counts them and writes to standard output; otherwise they go to standard error and the
 * log.
 */
#include "door/run_report.h"

#include <algorithm>

#include "door/door_config.h"
#include "output/print_text.h"
#include "platform/dos/dos.h"
#include "quillon/print.h"

namespace quillon {

namespace {

// Indexed by the DoorEnd value in LogDoorEnd, so the order must follow that enum.
constexpr const char* endWords[] = {
    "normal", "carrier lost", "time up", "keyboard time-out", "sysop's return", "failure"};

int reportedProblems = 0;
std::string lastFailure;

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
  if (text.starts_with(problemMark)) ++reportedProblems;
  std::string lines;
  for (const std::string& line : WrapReportLine(text)) lines += line + "\r\n";
  uint16_t done;
  // The DOS write count has 16 bits, so longer text is capped at 65535 bytes instead of wrapping
  // to a small count.
  DosWrite(standardOutput, lines.data(), uint16_t(std::min<size_t>(lines.size(), 0xFFFF)), done);
}

std::string LastFailure() { return lastFailure; }

int ReportedProblems() { return reportedProblems; }

std::vector<std::string> WrapReportLine(const std::string& text) {
  // Continued two columns in from where the line's words start (after a problem's mark).
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) start = 0;
  if (text.compare(start, 3, "!! ") == 0) start += 3;
  const std::string indent(std::min<size_t>(start + 2, reportColumns / 4), ' ');
  std::vector<std::string> lines;
  std::string rest = text;
  while (rest.size() > reportColumns) {
    // A blank before this position is only leading space, mark or indent; cutting a continuation
    // there would leave it as long as before, and the loop would never end.
    const size_t from = lines.empty() ? start : indent.size();
    // At a blank; else after a path's separator; else wherever the width ends.
    size_t cut = rest.rfind(' ', reportColumns);
    size_t next = cut + 1;
    if (cut == std::string::npos || cut <= from) {
      cut = rest.find_last_of("/\\", reportColumns - 1);
      if (cut == std::string::npos || cut <= from) cut = reportColumns - 1;
      // The separator stays on this line and nothing is dropped, unlike a cut at a blank, where
      // next skips that blank.
      next = ++cut;
    }
    lines.push_back(rest.substr(0, cut));
    rest = std::string(indent).append(rest, next);
  }
  lines.push_back(rest);
  return lines;
}

void ReportFailure(const std::vector<std::string>& lines) {
  lastFailure.clear();
  for (const std::string& line : lines) {
    if (!line.empty()) lastFailure += (lastFailure.empty() ? "" : "; ") + line;
  }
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
    // The colon still at the end tells the first line from later ones: lines A and B are logged as
    // failure: A; B.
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

}  // namespace quillon
