// The run log: one line per event, each stamped with the local date and time and the process
// id, appended in one write to a file opened with O_APPEND, so that the doors of several
// nodes can share one log without tearing each other's lines.
#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "platform/dos/dos_kernel.h"
#include "platform/dos/log_stamp.h"
#include "platform/dos/sysop_files.h"

namespace quillon {

namespace {

std::atomic<int> logDescriptor{-1};
std::string logPath;
bool lossTold = false;
// Fixed when the log opens: a signal handler cannot ask for the time zone. A change of
// daylight saving time during one run is not followed.
long utcOffsetSeconds = 0;

char* PutDigits(char* at, long value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    at[i] = char('0' + value % 10);
    value /= 10;
  }
  return at + count;
}

// "YYYY-MM-DD HH:MM:SS [pid] ", with async-signal-safe calls only; answers its length.
size_t LinePrefix(char* out) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  char* at = PutLogStamp(out, int64_t(now.tv_sec) + utcOffsetSeconds);
  *at++ = ' ';
  *at++ = '[';
  long pid = long(getpid());
  int digits = 1;
  for (long rest = pid; rest >= 10; rest /= 10) ++digits;
  at = PutDigits(at, pid, digits);
  *at++ = ']';
  *at++ = ' ';
  return size_t(at - out);
}

constexpr size_t prefixRoom = logStampLength + 24;

// A log that takes no more lines (a full disk, a file too large, a removed file) is told of
// once, where the sysop may see it: on standard error when that is free, else in the system
// log. The lines themselves are not repeated there.
void TellLogLost(const std::string& reason) {
  if (lossTold) return;
  lossTold = true;
  const std::string text =
      "cannot write the run log " + logPath + ": " + reason + "; its lines from now on are lost";
  if (StandardErrorShown()) {
    uint16_t done;
    WriteStandardError(text.data(), uint16_t(std::min<size_t>(text.size(), 0xFFFF)), done);
    return;
  }
  WriteSystemLog(LOG_WARNING, text);
}

void AppendLine(const char* text, size_t length) {
  const int fd = logDescriptor.load();
  if (fd < 0) return;
  char prefix[prefixRoom];
  const size_t prefixLength = LinePrefix(prefix);
  std::string line(prefix, prefixLength);
  line.append(text, length);
  // One event, one line; and a caller's name in it moves nothing on the terminal that shows
  // the log.
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < ' ' || c == '\x7f') c = ' ';
  }
  line += '\n';
  ssize_t put;
  while ((put = write(fd, line.data(), line.size())) < 0 && errno == EINTR) {
  }
  struct stat status {};
  if (put < 0) {
    TellLogLost(std::strerror(errno));
  } else if (size_t(put) < line.size()) {
    TellLogLost(std::strerror(ENOSPC));  // the disk filled up within the line
  } else if (fstat(fd, &status) == 0 && status.st_nlink == 0) {
    TellLogLost("it was removed");
  }
}

}  // namespace

bool OpenRunLog(const std::string& hostPath, std::string& problem) {
  // A link at the name is not followed: one that anybody can make in /tmp would have a door
  // running as root append to the file of the link's choosing. A new log is the sysop's alone
  // (callers' names are in it); one that is there keeps its mode.
  const int fd = OpenSysopFile(hostPath, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, 0600, problem);
  if (fd < 0) return false;
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  utcOffsetSeconds = local.tm_gmtoff;
  logPath = hostPath;
  lossTold = false;
  const int previous = logDescriptor.exchange(fd);
  if (previous >= 0) close(previous);
  return true;
}

void RunLogService(Registers& regs) {
  if (Low(regs.ax) == Low(multiplexRunLogCheck)) {
    if (logDescriptor.load() >= 0) SetLow(regs.ax, multiplexInstalled);
    return;
  }
  if (regs.dsDx) AppendLine(regs.dsDx, std::strlen(regs.dsDx));
}

void LogLineFromSignal(const char* text) {
  const int fd = logDescriptor.load();
  if (fd < 0) return;
  char line[256];
  size_t length = LinePrefix(line);
  while (*text != '\0' && length < sizeof line - 1) line[length++] = *text++;
  line[length++] = '\n';
  while (write(fd, line, length) < 0 && errno == EINTR) {
  }
}

void CloseRunLog() {
  const int previous = logDescriptor.exchange(-1);
  if (previous >= 0) close(previous);
}

bool RunLogOpen() { return logDescriptor.load() >= 0; }

bool DosRunLogKept() {
  Registers regs;
  regs.ax = multiplexRunLogCheck;
  Interrupt(multiplexInterrupt, regs);
  return Low(regs.ax) == multiplexInstalled;
}

void DosLogLine(const std::string& text) {
  Registers regs;
  regs.ax = multiplexRunLogWrite;
  regs.dsDx = text.c_str();
  Interrupt(multiplexInterrupt, regs);
}

}  // namespace quillon
