#pragma once
// What the pieces of DOS share among themselves; the program sees only dos.h.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/owned_fd.h"

namespace quillon {

// The vector-table entries that InstallDos sets.
void DosTerminateService(Registers& regs);   // INT 20h
void DosFunctionService(Registers& regs);    // INT 21h
void CriticalErrorService(Registers& regs);  // INT 24h
void MultiplexService(Registers& regs);      // INT 2Fh

// INT 21h function bodies, each in the unit of its idea.
void GetDateService(Registers& regs);
void SetDateService(Registers& regs);
void GetTimeService(Registers& regs);
void ExecService(Registers& regs);
void DeviceInformationService(Registers& regs);  // IOCTL 4400h
void RunLogService(Registers& regs);             // INT 2Fh D7h
uint16_t WriteStandardError(const void* buffer, uint16_t count, uint16_t& done);
// True when standard error reaches the host's stderr (not NUL).
bool StandardErrorShown();
// True while a run log is open.
bool RunLogOpen();
// One line to the system log (SetSystemLogSocket), at a syslog priority (LOG_WARNING, LOG_ERR);
// nothing when there is none or it takes no line now.
void WriteSystemLog(int priority, const std::string& text);
uint16_t WriteStandardOutput(const void* buffer, uint16_t count, uint16_t& done);
// Remembers `code` and the host's words for it as the last error (59h); answers `code`.
uint16_t NoteError(uint16_t code, const std::string& cause);
// The default end of a program (4Ch, 00h, INT 20h): the end of a running child, or ours.
void EndProgramService(uint8_t exitCode);
uint8_t LastChildExitCode();

// Host paths as keys: a map with this hash (and std::equal_to<>) is searched with a part of a
// path as it stands, without a key made for the lookup.
struct HostPathHash {
  using is_transparent = void;  // NOLINT(readability-identifier-naming): the standard's name
  size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
};

// The drive letter (upper case) a DOS path starts with ("C:..."); false when it names none.
bool DriveLetter(std::string_view dosPath, char& letter);
// The drive table; nullptr when the letter has no mapping.
const DosDrive* FindDrive(char letter);
void SetDriveTable(const std::vector<DosDrive>& drives);
std::vector<DosDrive> MappedDrives();
// A host folder inside the drives, opened by walking to it from its drive's root without
// following any link the host could swap; `real` is where it lies, with no link in it.
struct HostFolder {
  HostFolder(OwnedFd handle, std::string realPath)
      : fd(std::move(handle)), real(std::move(realPath)) {}
  std::string PathOf(const std::string& name) const;  // a name in it, as the host names it
  OwnedFd fd;
  std::string real;
};
// Where a host path's last name lies: its folder (null when the host could not open it) and
// the name in it.
struct DrivePlace {
  std::shared_ptr<const HostFolder> folder;
  std::string name;
};
// Why a host file inside the drives could not be reached: the host's errno, or leadsOutside
// when a link leads outside every drive's folder (dosAccessDenied is then noted, with
// "HOSTPATH: it lies outside drive L:" as the cause; `letter` is the drive the DOS path named).
constexpr int leadsOutside = -1;
// The folder of `hostPath` (a path HostPath made), every link on the way followed only while
// it stays inside a mapped drive's folder; the last name is not followed. 0, or why not.
int FindInsideDrives(const std::string& hostPath, char letter, DrivePlace& place);
// An open inside the drives: the descriptor, or (when it is not valid) why not.
struct InsideOpen {
  OwnedFd fd;
  int failure = 0;  // the host's errno, or leadsOutside
};
// Opens `hostPath` with openat `flags` and `mode` relative to its folder, a link as last name
// followed the same way (O_NOFOLLOW is added: the link is read, never followed by the host);
// `place` is where the file lies after every link (place.folder null when a folder on the way
// was what failed).
InsideOpen OpenInsideDrives(const std::string& hostPath, char letter, int flags, mode_t mode,
                            DrivePlace& place);
// The folder `path` (a host path) names, opened by walking from the root of the drive it
// lies in, links on the way followed only inside the drives; nothing kept. Null with errno
// when the host cannot open it, and with `outside` set when it, or a link on the way, lies
// outside every drive's folder. The path cache keeps what it opens.
std::shared_ptr<const HostFolder> WalkToFolder(const std::string& path, int& links, bool& outside);
// For tests: runs between a folder's handle being found and the open of the name in it.
void SetBeforeLastOpenHook(void (*hook)());
// Everything the path cache keeps is dropped (PathChange::diskChanged).
void ForgetDirectoryNames();
// The names in the remembered listing of the folder of `hostPath` (a path HostPath made), read
// during this run; false when none is remembered.
bool ListedBeside(const std::string& hostPath, std::vector<std::string>& names);

void StoreSharingRetries(uint16_t retries, uint16_t delayCount);
// How many more tries the sharing-retry setting gives a request that met a conflict, and the
// wait before each.
uint16_t SharingRetryCount();
void WaitBeforeSharingRetry();
// For tests: runs before each wait of a sharing retry (nullptr for none).
void SetBeforeSharingRetryHook(void (*hook)());

// Runs `attempt`, and again as the sharing-retry setting says while it answers `conflict`. A
// template: every record lock and open goes through it, and a std::function would be made
// for each.
template <typename Attempt>
uint16_t RetrySharing(uint16_t conflict, const Attempt& attempt) {
  uint16_t result = attempt();
  for (uint16_t retry = 0; retry < SharingRetryCount() && result == conflict; ++retry) {
    WaitBeforeSharingRetry();
    result = attempt();
  }
  return result;
}

// Boot-time state of each unit.
void ResetProcessState();
void ResetClock();
void ResetSharingRetries();

}  // namespace quillon
