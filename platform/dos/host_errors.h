#pragma once
// Failures of the Linux side that no DOS answer explains (an I/O error, a filesystem without
// OFD locks, a child that cannot be started). Each kind is told once, on standard error and in
// the run log, so a sysop sees the cause without a flood; the DOS call still answers with an
// error code. Only the program's thread reports: the report goes through DOS.
#include <string>

namespace quillon {

void ReportHostError(const std::string& operation, const std::string& subject, int error);
void ReportHostProblem(const std::string& operation, const std::string& subject,
                       const std::string& reason);

// True for errors that ordinary DOS answers cover (not found, denied, busy, ...).
bool IsOrdinaryHostError(int error);

}  // namespace quillon
