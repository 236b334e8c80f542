#pragma once
// What the pieces of DOS share among themselves; the program sees only dos.h.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/dos.h"

// The vector-table entries that InstallDos sets.
void DosTerminateService(Registers& regs);  // INT 20h
void DosFunctionService(Registers& regs);   // INT 21h
void CriticalErrorService(Registers& regs); // INT 24h
void MultiplexService(Registers& regs);     // INT 2Fh

// INT 21h function bodies, each in the unit of its idea.
void GetDateService(Registers& regs);
void SetDateService(Registers& regs);
void GetTimeService(Registers& regs);
void ExecService(Registers& regs);
void DeviceInformationService(Registers& regs);  // IOCTL 4400h
void RunLogService(Registers& regs);             // INT 2Fh D7h
uint16_t WriteStandardError(const void* buffer, uint16_t count, uint16_t& done);
uint16_t WriteStandardOutput(const void* buffer, uint16_t count, uint16_t& done);
// Remembers `code` and the host's words for it as the last error (59h); answers `code`.
uint16_t NoteError(uint16_t code, const std::string& cause);
// The default end of a program (4Ch, 00h, INT 20h): the end of a running child, or ours.
void EndProgramService(uint8_t exitCode);
uint8_t LastChildExitCode();

// The drive letter (upper case) a DOS path starts with ("C:..."); false when it names none.
bool DriveLetter(const std::string& dosPath, char& letter);
// The drive table; nullptr when the letter has no mapping.
const DosDrive* FindDrive(char letter);
void SetDriveTable(const std::vector<DosDrive>& drives);
std::vector<DosDrive> MappedDrives();
// dosOk when the place `hostPath` names, after every symbolic link (the last name's too, also
// when what it names does not exist yet), lies inside the folder of a mapped drive; `real` is
// that place. Otherwise dosAccessDenied, with "HOSTPATH: it lies outside drive L:" as the
// cause, `letter` being the drive the DOS path named. With `opened` ("/proc/self/fd/N") the
// place is that of the file a descriptor has open, whatever links have changed since.
uint16_t CheckInsideDrives(const std::string& hostPath, char letter, std::string& real,
                           const std::string& opened = {});
// The directory listings HostPath remembers are dropped: a name it found there was not on
// disk any more.
void ForgetDirectoryNames();

void StoreSharingRetries(uint16_t retries, uint16_t delayTicks);
// How many more tries the sharing-retry setting gives a request that met a conflict, and the
// wait before each.
uint16_t SharingRetryCount();
void WaitBeforeSharingRetry();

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
