#pragma once
// What the sysop learns of a run beyond the local screen: a failure's lines on DOS's standard
// error device, and the run log's events (start, warnings, failures, how the run ended). DOS
// decides where each goes: the host's stderr, a log file, or nowhere.
#include <cstdint>
#include <string>
#include <vector>

// The run could not serve the caller or could not give the BBS its drop file back.
constexpr uint8_t doorFailedExitCode = 1;

// How a run that reached its exit sequence ended, for the run log.
enum class DoorEnd { normal, carrierLost, timeUp, keyboardTimeOut, sysopReturn, failed };

// A failure's lines (the first the message, the others its cause; empty ones are left out)
// in light red on the local screen, on standard error, and as one line of the run log.
void ShowFailure(const std::vector<std::string>& lines);
// The same without the local screen, for a failure that was shown some other way.
void ReportFailure(const std::vector<std::string>& lines);
// On standard error and in the run log.
void ReportWarning(const std::string& text);
// In the run log only.
void LogEvent(const std::string& text);
void LogDoorEnd(DoorEnd how);

// A line of the check's report, on standard output.
void ReportLine(const std::string& text);
// How the report marks what a sysop must look at.
constexpr const char* problemMark = "  !! ";

// DOS's words for why the last DOS call failed.
std::string FailureCause();
