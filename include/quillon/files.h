#pragma once
/// \file
/// Files on the machine's DOS drives, as a door reads and writes them: DOS handles with sharing
/// modes and byte-range locks, and the DOS clock (text and record files: quillon/text_file.h).
/// Paths are DOS paths (`C:\BBS\NODES.DAT`), mapped to host folders by the --drive host
/// options; no path reaches a host file outside the drives.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

// DOS error codes: every call answers one (dosOk when done).
constexpr uint16_t dosOk = 0;                 ///< Done.
constexpr uint16_t dosInvalidFunction = 1;    ///< DOS cannot do this.
constexpr uint16_t dosFileNotFound = 2;       ///< No such file.
constexpr uint16_t dosPathNotFound = 3;       ///< No such folder.
constexpr uint16_t dosTooManyFiles = 4;       ///< No handle left.
constexpr uint16_t dosAccessDenied = 5;       ///< Not allowed, or not a file DOS can hold.
constexpr uint16_t dosInvalidHandle = 6;      ///< No file is open on the handle.
constexpr uint16_t dosInvalidAccess = 12;     ///< An open mode DOS does not know.
constexpr uint16_t dosInvalidDrive = 15;      ///< No drive is mapped to the letter.
constexpr uint16_t dosSharingViolation = 32;  ///< Another open's sharing mode keeps this out.
constexpr uint16_t dosLockViolation = 33;     ///< A lock conflicts, or names no locked range.
constexpr uint16_t dosDiskFull = 39;          ///< The disk has no room left.

// Open modes: access in bits 0-2, sharing in bits 4-6.
constexpr uint8_t openAccessMask = 0x07;      ///< The access bits of an open mode.
constexpr uint8_t openSharingMask = 0x70;     ///< The sharing bits of an open mode.
constexpr uint8_t openRead = 0x00;            ///< Open for reading.
constexpr uint8_t openWrite = 0x01;           ///< Open for writing.
constexpr uint8_t openReadWrite = 0x02;       ///< Open for reading and writing.
constexpr uint8_t shareCompatibility = 0x00;  ///< Compatibility mode, shared as deny-none.
constexpr uint8_t shareDenyAll = 0x10;        ///< No other open while this one lasts.
constexpr uint8_t shareDenyWrite = 0x20;      ///< Others may open for reading only.
constexpr uint8_t shareDenyRead = 0x30;       ///< Others may open for writing only.
constexpr uint8_t shareDenyNone = 0x40;       ///< Others may open as they like.

constexpr uint8_t seekFromStart = 0;    ///< DosSeek's offset counts from the file's start.
constexpr uint8_t seekFromCurrent = 1;  ///< DosSeek's offset counts from the position.
constexpr uint8_t seekFromEnd = 2;      ///< DosSeek's offset counts from the file's end.

/// Where a DOS drive letter lives on the host (the --drive host option).
struct DosDrive {
  char letter;          ///< 'A'..'Z'.
  std::string hostDir;  ///< Where the drive's root lives.
};

// Handles. Every call returns a DOS error code (dosOk when done).

/// Opens a file on a handle. Sharing modes hold between every open of a file, in this process
/// and in every other that runs this DOS; compatibility mode shares as deny-none. An open that
/// meets a sharing conflict is retried as the sharing-retry setting says before it fails with
/// dosSharingViolation. A file whose real place, after every symbolic link, lies outside every
/// mapped drive's folder is refused with dosAccessDenied ("HOSTPATH: it lies outside drive
/// C:"). Only regular files of less than 4 GiB open: a FIFO, device or folder answers
/// dosAccessDenied ("HOSTPATH: is a FIFO, not a regular file"), without waiting for a writer
/// or a carrier, and so does a larger file ("HOSTPATH: is N bytes, more than a DOS file can
/// hold"), whose length DOS could not tell.
uint16_t DosOpen(std::string_view path, uint8_t mode, uint16_t& handle);
/// Opens a file for reading and writing, emptied or made anew.
uint16_t DosCreate(const std::string& path, uint16_t& handle);
/// Opens as DosOpen does, making the file when it is missing; `truncate` empties it once the
/// sharing modes allow the open.
uint16_t DosOpenOrCreate(std::string_view path, uint8_t mode, bool truncate, uint16_t& handle);
/// Closes the handle. A file whose written bytes the host could not keep (a share that fails
/// the last write at the close) answers dosAccessDenied, with the cause told on stderr.
uint16_t DosClose(uint16_t handle);
/// Reads up to `count` bytes from the position on; `done` tells how many came (fewer at the
/// file's end).
uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& done);
/// Writes `count` bytes at the position. A write of 0 bytes writes nothing (it does not cut the
/// file there as DOS 40h would). A full disk gives done < count, as on DOS.
uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done);
/// Moves the position and tells where it is now. From the start, `offset` counts as unsigned
/// (files up to 4 GB). A file that has grown to 4 GiB or more since its open is refused with
/// its length, never wrapped, by this and DosFileLength.
uint16_t DosSeek(uint16_t handle, int32_t offset, uint8_t origin, uint32_t& position);
/// The open file's length in bytes.
uint16_t DosFileLength(uint16_t handle, uint32_t& length);
/// An exclusive byte-range lock; a conflict is retried as the sharing-retry setting says. A
/// lock may not overlap one the same handle holds, and an unlock must name exactly a range this
/// handle locked (else dosLockViolation). A length of 0 locks nothing.
uint16_t DosLock(uint16_t handle, uint32_t offset, uint32_t length);
/// A shared byte-range lock, as the Linux BBSes take to read a record: it keeps out another
/// open's DosLock and the writers' locks of those programs, not other shared locks. The same
/// overlap rule as DosLock; DosUnlock releases it.
uint16_t DosLockShared(uint16_t handle, uint32_t offset, uint32_t length);
/// Releases exactly a range this handle locked, exclusive or shared.
uint16_t DosUnlock(uint16_t handle, uint32_t offset, uint32_t length);
/// A shared lock of the whole file, of the kind BBSes on Linux take with flock(2): it stands
/// apart from byte-range locks and conflicts only with another open's exclusive whole-file
/// lock. A conflict is retried as the sharing-retry setting says (then dosLockViolation); a
/// handle holds one such lock at most. Closing the handle releases it too.
uint16_t DosLockFileShared(uint16_t handle);
/// Releases the handle's whole-file lock; dosLockViolation when it holds none.
uint16_t DosUnlockFile(uint16_t handle);
/// Removes the file; a symbolic link is removed itself, not what it names.
uint16_t DosDelete(const std::string& path);

/// A file written whole in place of another. DosCreateReplacement opens a new, empty file
/// beside `path` for writing (its name is the host's business), private to its creator from
/// the start and given the old file's permissions and owner before a byte is written; the old
/// file stays as it was until DosCommitReplacement puts the new data on the disk and renames it
/// over `path` in one step, and closes the handle. Whoever reads `path`, also after the program
/// was killed at any moment, finds the old file or the new one, whole; what such a killed
/// program left beside the file is removed by the next commit of it. DosClose of a replacement
/// throws it away. The old file's sharing modes hold as for an open for writing; a symbolic
/// link is followed, so the file it names is replaced, when that lies inside the drives.
uint16_t DosCreateReplacement(const std::string& path, uint16_t& handle);
/// Puts a replacement's data on the disk, renames it over the old file in one step and closes
/// the handle.
uint16_t DosCommitReplacement(uint16_t handle);
/// Whether a replacement of `path` could be made now, as the write-back makes it: the copy is
/// made and thrown away at once, also on write-protected disks (a check's one write).
uint16_t DosTryReplacement(const std::string& path);

/// The host's name of a DOS path (this DOS's answer to TRUENAME, INT 21h 60h), for messages a
/// sysop reads beside the host's own; the DOS path itself when no drive maps it.
std::string DosHostName(const std::string& dosPath);

/// A routine run when the program ends (before the machine is switched off), like atexit.
void AddEndRoutine(void (*routine)());

// Time and date of the DOS clock.
double TimeOfDaySeconds();    ///< Seconds since midnight, with hundredths.
std::string TimeOfDayText();  ///< The time of day, "HH:MM:SS".
std::string DateText();       ///< Today's date, "MM-DD-YYYY".
/// The same clock in UTC, as ISO 8601 writes it ("2027-01-04T15:00:00Z"), for what programs
/// outside the PC read: DOS itself keeps only the local time.
std::string UtcTimeText();
int DayOfWeek();  ///< Today's day of the week, 0 = Sunday.
/// The date and the seconds since its midnight from one reading, so the two always belong
/// together (also when midnight passes), as numbers: time limits are checked at every print.
void ReadDateAndTime(int& year, int& month, int& day, double& seconds);

}  // namespace quillon
