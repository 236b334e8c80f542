// DOS file handles on host file descriptors: one open file description per DOS open, so that
// OFD locks (byte ranges and sharing marks) belong to the handle, as SHARE's do.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "platform/dos/dos_kernel.h"
#include "platform/dos/file_kind.h"
#include "platform/dos/host_errors.h"
#include "platform/dos/ofd_locks.h"
#include "platform/dos/path_cache.h"
#include "platform/dos/sharing_modes.h"
#include "platform/dos/waits_on_regular_files.h"

namespace quillon {

namespace {

constexpr uint16_t firstFileHandle = 5;  // 0-4 are the standard devices
constexpr uint16_t handleCount = 255;
constexpr uint64_t longestDosFile = UINT32_MAX;  // lengths and offsets are 32-bit

// INT 24h: AH flags of a disk error in the data area, AL the drive, DI the error.
constexpr uint8_t criticalWriting = 0x01;
constexpr uint8_t criticalDataArea = 0x06;
constexpr uint8_t criticalFailAllowed = 0x08;
constexpr uint8_t criticalRetryAllowed = 0x10;
constexpr uint16_t criticalDriveNotReady = 0x02;
constexpr uint16_t criticalWriteFault = 0x0A;
constexpr uint16_t criticalReadFault = 0x0B;
constexpr uint8_t defaultDriveNumber = 2;  // C:
// An Abort answer ends the program, as DOS does; the code tells the BBS it did not end well.
constexpr uint8_t criticalAbortExitCode = 0xFF;

struct LockedRange {
  uint32_t offset;
  uint32_t length;
};

// A replacement: the host path it takes the place of, and the old file, held open with a
// write claim so that nobody denies writes to it until the rename; the folder both lie in,
// with the names of the file and of the new copy there.
struct Replacement {
  std::string replaces;
  OwnedFd oldFd;
  std::shared_ptr<const HostFolder> folder;
  std::string replacedName;
  std::string copyName;
  std::string listedPath;  // the path HostPath made for the file replaced
};

struct OpenFile {
  OwnedFd fd;
  bool canRead = false;  // the access the DOS open asked for
  bool canWrite = false;
  bool hostWritable = false;  // the descriptor can take write locks
  uint8_t driveNumber = defaultDriveNumber;
  std::string hostPath;
  std::vector<LockedRange> locks;
  bool wholeFileLocked = false;
  // Apart, so that the many ordinary opens and closes carry none of it.
  std::unique_ptr<Replacement> replacement;
  // The file pointer, kept by DOS in its own table as DOS does: reads and writes are
  // positioned, and a seek costs the host nothing.
  uint64_t position = 0;
};

// Grown to the highest handle used: a whole table made before main wrote 25 KB, 7 page
// faults and 6,400 instructions of every run's, which opens a few files at once.
std::vector<OpenFile> openFiles;

// How long every write to a file takes, as on a slow disk; 0 unless the host says.
std::chrono::milliseconds diskDelay{0};

void WaitForTheDisk() {
  if (diskDelay.count() > 0) std::this_thread::sleep_for(diskDelay);
}

timespec Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// When this program started: a copy made before then is no part of this run.
const timespec runStart = Now();

OpenFile* FindOpen(uint16_t handle) {
  if (handle < firstFileHandle || handle >= openFiles.size() || !openFiles[handle].fd.Valid()) {
    return nullptr;
  }
  return &openFiles[handle];
}

uint8_t DriveNumber(std::string_view dosPath) {
  char letter;
  if (!DriveLetter(dosPath, letter)) letter = DosCurrentDrive();
  return uint8_t(letter - 'A');
}

char DriveLetterOf(uint8_t driveNumber) { return char('A' + driveNumber); }

// A host failure that no DOS answer explains goes to the critical-error handler, as a disk
// error would on DOS. True when the handler asks for a retry.
bool RetryAfterCriticalError(int error, bool writing, uint8_t drive, const char* operation,
                             const std::string& hostPath) {
  ReportHostError(operation, hostPath, error);
  NoteError(dosAccessDenied, hostPath + ": " + std::strerror(error));
  Registers regs;
  const bool notReady = error == ENXIO || error == ENODEV || error == ENOMEDIUM;
  regs.ax = Word(criticalDataArea | criticalFailAllowed | criticalRetryAllowed |
                     (writing ? criticalWriting : 0),
                 drive);
  regs.di = notReady ? criticalDriveNotReady : writing ? criticalWriteFault : criticalReadFault;
  Interrupt(criticalErrorInterrupt, regs);
  switch (Low(regs.ax)) {
    case criticalRetry: return true;
    case criticalAbort: DosTerminate(criticalAbortExitCode);
    default: return false;  // Ignore is not offered, so DOS takes it as Fail
  }
}

// `folderFound`: the folder the name lies in could be opened, so a missing name is the file's.
uint16_t OpenErrorCode(int error, bool folderFound) {
  switch (error) {
    case ENOENT: return folderFound ? dosFileNotFound : dosPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dosPathNotFound;
    case EMFILE:
    case ENFILE: return dosTooManyFiles;
    default: return dosAccessDenied;
  }
}

uint16_t OpenError(int error, const std::string& hostPath, bool folderFound = true) {
  return NoteError(OpenErrorCode(error, folderFound), hostPath + ": " + std::strerror(error));
}

// An open that never waits: a FIFO without a writer or a serial device without carrier would
// hold it forever. A regular file's lease asks it to wait, and so it may.
InsideOpen OpenWithoutWaiting(const std::string& hostPath, char letter, int flags,
                              DrivePlace& place) {
  InsideOpen opened = OpenInsideDrives(hostPath, letter, flags | O_NONBLOCK, 0666, place);
  if (opened.failure != EWOULDBLOCK) return opened;
  return OpenInsideDrives(hostPath, letter, flags, 0666, place);
}

// Read-write whenever the host allows it, whatever DOS access was asked for: the handle's
// byte-range locks then exclude other processes' readers and writers, as DOS locks do, and
// the sharing marks (read locks) can be taken. DOS access is checked by DOS itself. Only
// inside the drives.
InsideOpen OpenHost(const std::string& hostPath, char letter, const SharingClaim& claim,
                    bool create, bool& hostWritable, DrivePlace& place) {
  const int flags = O_NOCTTY | (create ? O_CREAT : 0);
  InsideOpen opened = OpenWithoutWaiting(hostPath, letter, O_RDWR | flags, place);
  const int failure = opened.failure;
  if (opened.fd.Valid() || failure == leadsOutside) {
    hostWritable = true;
    return opened;
  }
  const bool tryNarrower =
      failure == EACCES || failure == EPERM || failure == EROFS || failure == ETXTBSY;
  if (!tryNarrower || (claim.read && claim.write)) return opened;
  hostWritable = claim.write;
  return OpenWithoutWaiting(hostPath, letter, (claim.write ? O_WRONLY : O_RDONLY) | flags, place);
}

std::string TooLongForDos(uint64_t bytes) {
  return ": is " + std::to_string(bytes) + " bytes, more than a DOS file can hold";
}

// A DOS file is a regular file whose every offset fits 32 bits: a FIFO or device would wait
// or act on each read, and a larger file's length would wrap. The descriptor waits from now
// on as any file's does.
uint16_t CheckDosFile(int fd, const std::string& hostPath) {
  struct stat status;
  if (fstat(fd, &status) != 0) {
    return NoteError(dosAccessDenied, hostPath + ": " + std::strerror(errno));
  }
  if (!S_ISREG(status.st_mode)) {
    return NoteError(dosAccessDenied,
                     hostPath + ": is " + KindOfFile(status.st_mode) + ", not a regular file");
  }
  if (uint64_t(status.st_size) > longestDosFile) {
    return NoteError(dosAccessDenied, hostPath + TooLongForDos(uint64_t(status.st_size)));
  }
  // F_SETFL sets only O_APPEND, O_NONBLOCK, O_DIRECT and O_NOATIME, of which a DOS open asks
  // for O_NONBLOCK alone; on a local disk even that is moot. 10,000 nodes: no call at a
  // caller log's open where there were 2 (F_GETFL, F_SETFL); 1 off a local disk.
  if (NonBlockingMatters(fd, status) && fcntl(fd, F_SETFL, 0) != 0) {
    return NoteError(dosAccessDenied, hostPath + ": " + std::strerror(errno));
  }
  return dosOk;
}

// A socket, or a device with nobody on its far side, refuses the open itself (ENXIO).
uint16_t NotAFileError(const DrivePlace& place, const std::string& hostPath) {
  struct stat status;
  if (fstatat(place.folder->fd.Get(), place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
      S_ISREG(status.st_mode)) {
    return OpenError(ENXIO, hostPath);
  }
  return NoteError(dosAccessDenied,
                   hostPath + ": is " + KindOfFile(status.st_mode) + ", not a regular file");
}

// A DOS file whose sharing allows the claim.
uint16_t ClaimOpenedFile(int fd, const SharingClaim& claim, const std::string& hostPath) {
  uint16_t result = CheckDosFile(fd, hostPath);
  if (result == dosOk) {
    result = RetrySharing(dosSharingViolation, [&] { return ClaimSharing(fd, claim, hostPath); });
    if (result == dosSharingViolation) {
      NoteError(result, hostPath + ": in use by another program that shares it with nobody");
    }
  }
  return result;
}

bool FolderRemoved(const HostFolder& folder) {
  struct stat status;
  return fstat(folder.fd.Get(), &status) != 0 || status.st_nlink == 0;
}

// The lowest handle not in use; dosTooManyFiles when all are.
uint16_t FreeHandle(uint16_t& slot) {
  slot = firstFileHandle;
  while (slot < openFiles.size() && openFiles[slot].fd.Valid()) ++slot;
  if (slot == handleCount) return dosTooManyFiles;
  if (slot >= openFiles.size()) openFiles.resize(slot + 1);
  return dosOk;
}

bool disksWriteProtected = false;

uint16_t WriteProtected(std::string_view path) {
  return NoteError(dosAccessDenied, std::string(path) + ": the disks are write-protected");
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity): an open's retries in one loop
uint16_t OpenHandle(std::string_view path, uint8_t mode, bool create, bool truncate,
                    uint16_t& handle) {
  handle = 0;
  SharingClaim claim;
  if (!SharingFromMode(mode, claim)) return dosInvalidAccess;
  if (disksWriteProtected && (claim.write || create || truncate)) return WriteProtected(path);
  uint16_t error;
  std::string hostPath = HostPath(path, error);
  if (error != dosOk) return error;
  uint16_t slot;
  if (FreeHandle(slot) != dosOk) return dosTooManyFiles;

  OpenFile file;
  file.canRead = claim.read;
  file.canWrite = claim.write;
  file.driveNumber = DriveNumber(path);
  bool lookedAgain = false;
  DrivePlace place;
  for (;;) {
    // A file outside is never opened at all (a FIFO or a device would act on the open), and
    // an open that makes a file through a link that leads nowhere yet never makes it there.
    InsideOpen opened = OpenHost(hostPath, DriveLetterOf(file.driveNumber), claim, create,
                                 file.hostWritable, place);
    if (opened.fd.Valid()) {
      file.fd = std::move(opened.fd);
      break;
    }
    const int failure = opened.failure;
    if (failure == leadsOutside) return dosAccessDenied;
    if (failure == EINTR) continue;
    if ((failure == ENOENT || failure == ENOTDIR) && !lookedAgain) {
      // The remembered listing named a file that has gone since, or missed a new one; or the
      // folder's kept handle is of one removed since (a new one may stand in its place).
      lookedAgain = true;
      ThePathCache().Changed(PathChange::diskChanged);
      const std::string again = HostPath(path, error);
      if (error != dosOk) return error;
      if (again != hostPath || !place.folder || FolderRemoved(*place.folder)) {
        hostPath = again;
        continue;
      }
    }
    if (failure == ENXIO && place.folder) return NotAFileError(place, hostPath);
    if (IsOrdinaryHostError(failure)) return OpenError(failure, hostPath, place.folder != nullptr);
    if (!RetryAfterCriticalError(failure, false, file.driveNumber, "open", hostPath)) {
      return dosAccessDenied;
    }
  }
  if (create) ThePathCache().Changed(PathChange::nameMade, hostPath);
  const uint16_t claimed = ClaimOpenedFile(file.fd.Get(), claim, hostPath);
  if (claimed != dosOk) return claimed;
  file.hostPath = std::move(hostPath);
  if (truncate && ftruncate(file.fd.Get(), 0) != 0) {
    ReportHostError("empty", file.hostPath, errno);
    NoteError(dosAccessDenied, file.hostPath + ": " + std::strerror(errno));
    return dosAccessDenied;
  }
  openFiles[slot] = std::move(file);
  handle = slot;
  return dosOk;
}

// A seek to the end measures a file for less than a stat does, and moves nothing DOS keeps:
// its file pointer is its own. What cannot seek (a device) measures as a stat says.
bool HostFileLength(int fd, off_t& length) {
  length = lseek(fd, 0, SEEK_END);
  if (length >= 0) return true;
  struct stat status;
  if (fstat(fd, &status) != 0) return false;
  length = status.st_size;
  return true;
}

bool Overlap(const LockedRange& range, uint32_t offset, uint32_t length) {
  return uint64_t{offset} < uint64_t{range.offset} + range.length &&
         uint64_t{range.offset} < uint64_t{offset} + length;
}

uint16_t SetRangeLock(OpenFile& file, short type, uint32_t offset, uint32_t length) {
  struct flock lock = OfdRange(type, off_t{offset}, off_t{length});
  if (OfdLockControl(file.fd.Get(), F_OFD_SETLK, lock) == 0) return dosOk;
  if (errno == EAGAIN || errno == EACCES) return dosLockViolation;
  // As DOS without SHARE answers a lock request.
  ReportHostError("lock a range of", file.hostPath, errno);
  return dosInvalidFunction;
}

uint16_t LockRange(uint16_t handle, uint32_t offset, uint32_t length, bool shared) {
  OpenFile* file = FindOpen(handle);
  if (!file) return dosInvalidHandle;
  if (length == 0) return dosOk;
  for (const LockedRange& range : file->locks) {
    if (Overlap(range, offset, length)) return dosLockViolation;
  }
  // A descriptor that is only readable can hold only a read lock: it still keeps writers out.
  const short type = shared || !file->hostWritable ? F_RDLCK : F_WRLCK;
  const uint16_t result =
      RetrySharing(dosLockViolation, [&] { return SetRangeLock(*file, type, offset, length); });
  if (result == dosOk) file->locks.push_back({offset, length});
  return result;
}

uint16_t SetWholeFileLock(OpenFile& file, int operation) {
  int result;
  do {
    result = flock(file.fd.Get(), operation | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return dosOk;
  if (errno == EWOULDBLOCK) return dosLockViolation;
  ReportHostError("lock", file.hostPath, errno);
  return dosInvalidFunction;
}

}  // namespace

void SetDisksWriteProtected(bool writeProtected) { disksWriteProtected = writeProtected; }

uint16_t DosOpen(std::string_view path, uint8_t mode, uint16_t& handle) {
  return OpenHandle(path, mode, false, false, handle);
}

uint16_t DosCreate(const std::string& path, uint16_t& handle) {
  return OpenHandle(path, openReadWrite | shareCompatibility, true, true, handle);
}

uint16_t DosOpenOrCreate(std::string_view path, uint8_t mode, bool truncate, uint16_t& handle) {
  return OpenHandle(path, mode, true, truncate, handle);
}

uint16_t DosClose(uint16_t handle) {
  OpenFile* file = FindOpen(handle);
  if (!file) return dosInvalidHandle;
  // Releases the handle's locks and sharing marks. A network share may report only here that
  // written bytes never reached the file: that is the write fault DOS reports when it flushes.
  // A replacement closed before its commit is thrown away, whatever became of its bytes.
  const bool written = file->canWrite && !file->replacement;
  const std::string hostPath = std::move(file->hostPath);
  const int closed = file->fd.Close();
  const int error = errno;
  if (const Replacement* replacement = file->replacement.get()) {
    unlinkat(replacement->folder->fd.Get(), replacement->copyName.c_str(), 0);
  }
  *file = OpenFile{};
  if (closed == 0 || error == EINTR || !written) return dosOk;  // after EINTR it is closed too
  ReportHostError("finish writing", hostPath, error);
  return dosAccessDenied;
}

uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  OpenFile* file = FindOpen(handle);
  if (!file) return dosInvalidHandle;
  if (!file->canRead) return dosAccessDenied;
  auto* bytes = static_cast<uint8_t*>(buffer);
  uint16_t result = dosOk;
  while (done < count) {
    const ssize_t got =
        pread(file->fd.Get(), bytes + done, count - done, off_t(file->position + done));
    if (got > 0) {
      done = uint16_t(done + got);
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      if (IsOrdinaryHostError(errno)) {
        result = NoteError(dosAccessDenied, file->hostPath + ": " + std::strerror(errno));
        break;
      }
      if (!RetryAfterCriticalError(errno, false, file->driveNumber, "read", file->hostPath)) {
        result = dosAccessDenied;
        break;
      }
    }
  }
  file->position += done;
  return result;
}

uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  if (handle == standardError) return WriteStandardError(buffer, count, done);
  if (handle == standardOutput) return WriteStandardOutput(buffer, count, done);
  OpenFile* file = FindOpen(handle);
  if (!file) return dosInvalidHandle;
  if (!file->canWrite) return dosAccessDenied;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  uint16_t result = dosOk;
  WaitForTheDisk();
  while (done < count) {
    const ssize_t put =
        pwrite(file->fd.Get(), bytes + done, count - done, off_t(file->position + done));
    if (put > 0) {
      done = uint16_t(done + put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put == 0 || errno == ENOSPC || errno == EDQUOT || errno == EFBIG) {
      // A full disk: fewer bytes written, no error, as on DOS.
      NoteError(dosDiskFull, file->hostPath + ": " + std::strerror(put == 0 ? ENOSPC : errno));
      break;
    } else if (IsOrdinaryHostError(errno)) {
      result = NoteError(dosAccessDenied, file->hostPath + ": " + std::strerror(errno));
      break;
    } else if (!RetryAfterCriticalError(errno, true, file->driveNumber, "write", file->hostPath)) {
      result = dosAccessDenied;
      break;
    }
  }
  file->position += done;
  return result;
}

uint16_t DosSeek(uint16_t handle, int32_t offset, uint8_t origin, uint32_t& position) {
  position = 0;
  OpenFile* file = FindOpen(handle);
  if (!file) return dosInvalidHandle;
  int64_t moved;
  switch (origin) {
    case seekFromStart: moved = int64_t{uint32_t(offset)}; break;
    case seekFromCurrent: moved = int64_t(file->position) + offset; break;
    case seekFromEnd: {
      off_t length;
      if (!HostFileLength(file->fd.Get(), length)) return dosInvalidFunction;
      // It has grown past what DOS can address since it was opened.
      if (uint64_t(length) > longestDosFile) {
        return NoteError(dosInvalidFunction, file->hostPath + TooLongForDos(uint64_t(length)));
      }
      moved = int64_t(length) + offset;
      break;
    }
    default: return dosInvalidFunction;
  }
  if (moved < 0) return dosInvalidFunction;
  if (uint64_t(moved) > longestDosFile) {
    return NoteError(dosInvalidFunction, file->hostPath + ": offset " + std::to_string(moved) +
                                             " is past the end a DOS file can have");
  }
  file->position = uint64_t(moved);
  position = uint32_t(moved);
  return dosOk;
}

uint16_t DosFileLength(uint16_t handle, uint32_t& length) {
  length = 0;
  OpenFile* file = FindOpen(handle);
  if (!file) return dosInvalidHandle;
  off_t bytes;
  if (!HostFileLength(file->fd.Get(), bytes)) {
    ReportHostError("measure", file->hostPath, errno);
    return dosAccessDenied;
  }
  if (uint64_t(bytes) > longestDosFile) {
    return NoteError(dosAccessDenied, file->hostPath + TooLongForDos(uint64_t(bytes)));
  }
  length = uint32_t(bytes);
  return dosOk;
}

uint16_t DosLock(uint16_t handle, uint32_t offset, uint32_t length) {
  return LockRange(handle, offset, length, false);
}

uint16_t DosLockShared(uint16_t handle, uint32_t offset, uint32_t length) {
  return LockRange(handle, offset, length, true);
}

uint16_t DosUnlock(uint16_t handle, uint32_t offset, uint32_t length) {
  OpenFile* file = FindOpen(handle);
  if (!file) return dosInvalidHandle;
  if (length == 0) return dosOk;
  for (auto range = file->locks.begin(); range != file->locks.end(); ++range) {
    if (range->offset == offset && range->length == length) {
      file->locks.erase(range);
      return SetRangeLock(*file, F_UNLCK, offset, length);
    }
  }
  return dosLockViolation;
}

uint16_t DosLockFileShared(uint16_t handle) {
  OpenFile* file = FindOpen(handle);
  if (!file) return dosInvalidHandle;
  if (file->wholeFileLocked) return dosLockViolation;
  const uint16_t result =
      RetrySharing(dosLockViolation, [&] { return SetWholeFileLock(*file, LOCK_SH); });
  file->wholeFileLocked = result == dosOk;
  return result;
}

uint16_t DosUnlockFile(uint16_t handle) {
  OpenFile* file = FindOpen(handle);
  if (!file) return dosInvalidHandle;
  if (!file->wholeFileLocked) return dosLockViolation;
  file->wholeFileLocked = false;
  return SetWholeFileLock(*file, LOCK_UN);
}

uint16_t DosDelete(const std::string& path) {
  if (disksWriteProtected) return WriteProtected(path);
  uint16_t error;
  const std::string hostPath = HostPath(path, error);
  if (error != dosOk) return error;
  // The link itself goes, not what it names; a link whose folder lies outside is left alone.
  DrivePlace place;
  const int found = FindInsideDrives(hostPath, DriveLetterOf(DriveNumber(path)), place);
  if (found == leadsOutside) return dosAccessDenied;
  if (found == 0 && unlinkat(place.folder->fd.Get(), place.name.c_str(), 0) == 0) {
    ThePathCache().Changed(PathChange::nameRemoved, hostPath);
    return dosOk;
  }
  const int failure = found != 0 ? found : errno;
  if (!IsOrdinaryHostError(failure) && failure != EBUSY) {
    ReportHostError("delete", hostPath, failure);
  }
  return OpenError(failure, hostPath, place.folder != nullptr);
}

namespace {

constexpr uint32_t copyNumbers = 1000000;  // the tail: up to six digits
constexpr size_t longestTail = 6;

// O_EXCL settles a clash, so the tail need not be strong: a Mersenne twister made 624 words
// first (9,700 instructions), and std::random_device probes the processor with CPUID, which a
// virtual machine traps (14 us of a 1-node run of 1.5 ms, against one getrandom call).
uint32_t RandomSeed() {
  uint32_t seed = 0;
  if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) != ssize_t(sizeof seed)) {
    seed = uint32_t(Now().tv_nsec) ^ uint32_t(getpid());
  }
  return seed;
}

// A new file beside `target`, named after it with a dot before and a random tail after, so
// that a leftover of a killed program is plainly not the file itself. It is the creator's
// alone (0600) from the start, whatever the umask, and locked while it is written, so that
// the next run can tell a leftover from a copy another program is still writing.
// Made in the folder's handle, never through a link (O_EXCL).
// Not valid, with errno, when it could not be made.
OwnedFd CreateBeside(const HostFolder& folder, const std::string& name, std::string& created) {
  static std::minstd_rand random{RandomSeed()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    created = "." + name + "." + std::to_string(random() % copyNumbers);
    OwnedFd fd(openat(folder.fd.Get(), created.c_str(),
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
    if (fd.Valid()) {
      flock(fd.Get(), LOCK_EX | LOCK_NB);
      return fd;
    }
    if (errno != EEXIST) return fd;
  }
  return OwnedFd();
}

// ".NAME.nnnnnn", a copy CreateBeside made for a file called NAME.
bool CopyOf(const std::string& entry, const std::string& name) {
  const std::string start = "." + name + ".";
  if (entry.size() <= start.size() || entry.compare(0, start.size(), start) != 0) return false;
  const std::string tail = entry.substr(start.size());
  return tail.size() <= longestTail && tail.find_first_not_of("0123456789") == std::string::npos;
}

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The names of `folder`: a listing read during this run holds every copy left by an earlier
// one, and is taken when the path it was read by names the folder itself (no link on the way);
// otherwise the folder is read. 250 nodes: 5 system calls fewer and no reading of a folder of
// 260 names (35 us of 2.9 ms).
bool NamesBeside(const HostFolder& folder, const Replacement& replacement,
                 std::vector<std::string>& names) {
  if (replacement.replaces == replacement.listedPath && ListedBeside(replacement.listedPath, names))
    return true;
  OwnedFd listed(openat(folder.fd.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listed.Valid()) return false;
  std::unique_ptr<DIR, int (*)(DIR*)> listing(fdopendir(listed.Get()), closedir);
  if (!listing) return false;
  listed.Release();  // the listing's now
  names.clear();
  while (const dirent* entry = readdir(listing.get())) names.emplace_back(entry->d_name);
  return true;
}

// A copy of the replaced file that a program killed while writing it left behind: older than
// this run and nobody's to finish (no lock on it). Copies still being written are left alone.
void RemoveLeftoverCopies(const HostFolder& folder, const Replacement& replacement) {
  std::vector<std::string> names;
  if (!NamesBeside(folder, replacement, names)) return;
  for (const std::string& entry : names) {
    if (!CopyOf(entry, replacement.replacedName)) continue;
    const OwnedFd copy(openat(folder.fd.Get(), entry.c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!copy.Valid()) continue;
    const int fd = copy.Get();
    struct stat opened, named;
    const bool leftover =
        fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && Before(opened.st_mtim, runStart) &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(folder.fd.Get(), entry.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_ino == opened.st_ino && named.st_dev == opened.st_dev;
    if (leftover && unlinkat(folder.fd.Get(), entry.c_str(), 0) == 0) {
      ThePathCache().Changed(
          PathChange::nameRemoved,
          replacement.listedPath.substr(0, replacement.listedPath.rfind('/') + 1) + entry);
    }
  }
}

// The old file's permissions and owner go to the new one. Only root may give a file away, so
// for others the owner stays the creator and the group is kept where the owner may choose it.
// False, with errno, when the permissions could not be given.
bool TakeOverAttributes(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, uid_t(-1), old.st_gid) != 0) {
    // The new file keeps its creator's group.
  }
  return fchmod(fd, old.st_mode & 07777) == 0;  // after the owner: that clears set-id bits
}

// The rename itself reaches the disk only with its directory. False, with errno, when it
// could not be flushed.
bool CommitDirectory(const HostFolder& folder) {
  const OwnedFd directory(openat(folder.fd.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return directory.Valid() && fsync(directory.Get()) == 0;
}

}  // namespace

uint16_t DosCreateReplacement(const std::string& path, uint16_t& handle) {
  handle = 0;
  if (disksWriteProtected) return WriteProtected(path);
  uint16_t error;
  const std::string hostPath = HostPath(path, error);
  if (error != dosOk) return error;
  uint16_t slot;
  if (FreeHandle(slot) != dosOk) return dosTooManyFiles;

  OpenFile file;
  file.replacement = std::make_unique<Replacement>();
  Replacement& replacement = *file.replacement;
  file.canWrite = true;
  file.driveNumber = DriveNumber(path);
  // Walked afresh: a kept handle may be of a folder removed or moved since, and the new file
  // must land where the path names now (inside the drives all the same).
  ThePathCache().Changed(PathChange::foldersMoved);
  // A link is followed, so the file it names is replaced and the link stays; but only inside
  // the drives. The old file must take a writer, as it would have to if it were emptied and
  // rewritten.
  const SharingClaim writeClaim{.write = true};
  DrivePlace place;
  InsideOpen old = OpenHost(hostPath, DriveLetterOf(file.driveNumber), writeClaim, false,
                            file.hostWritable, place);
  const int openFailure = old.failure;
  if (openFailure == leadsOutside) return dosAccessDenied;
  if (!place.folder) return OpenError(openFailure, hostPath, false);
  const std::string target = place.folder->PathOf(place.name);
  if (!old.fd.Valid() && openFailure != ENOENT) return OpenError(openFailure, target);
  replacement.oldFd = std::move(old.fd);
  if (replacement.oldFd.Valid()) {
    const uint16_t claimed = ClaimOpenedFile(replacement.oldFd.Get(), writeClaim, target);
    if (claimed != dosOk) return claimed;
  }
  replacement.replaces = target;
  replacement.listedPath = hostPath;
  replacement.folder = place.folder;
  replacement.replacedName = place.name;
  file.fd = CreateBeside(*replacement.folder, replacement.replacedName, replacement.copyName);
  if (!file.fd.Valid()) {
    const int failure = errno;
    if (!IsOrdinaryHostError(failure)) ReportHostError("create a file beside", target, failure);
    return NoteError(
        OpenErrorCode(failure, true),
        "cannot make a new file in " + replacement.folder->real + ": " + std::strerror(failure));
  }
  file.hostPath = replacement.folder->PathOf(replacement.copyName);
  file.hostWritable = true;
  // The old file's owner and permissions before any byte is written: the copy is never more
  // open to others than the file it replaces (a new file's stays private).
  struct stat oldStatus;
  if (replacement.oldFd.Valid() && fstat(replacement.oldFd.Get(), &oldStatus) == 0 &&
      !TakeOverAttributes(file.fd.Get(), oldStatus)) {
    const int failure = errno;
    ReportHostError("give the old file's permissions to the new copy of", target, failure);
    unlinkat(replacement.folder->fd.Get(), replacement.copyName.c_str(), 0);
    return NoteError(dosAccessDenied, target + ": cannot take over the old file's permissions: " +
                                          std::strerror(failure));
  }
  openFiles[slot] = std::move(file);
  handle = slot;
  return dosOk;
}

uint16_t DosTryReplacement(const std::string& path) {
  // The one write a check makes: a copy made beside the file and removed at once.
  const bool wasProtected = disksWriteProtected;
  disksWriteProtected = false;
  uint16_t handle = 0;
  const uint16_t error = DosCreateReplacement(path, handle);
  disksWriteProtected = wasProtected;
  if (error == dosOk) DosClose(handle);
  return error;
}

uint16_t DosCommitReplacement(uint16_t handle) {
  OpenFile* file = FindOpen(handle);
  if (!file || !file->replacement) return dosInvalidHandle;
  const Replacement& replacement = *file->replacement;
  WaitForTheDisk();
  if (fsync(file->fd.Get()) != 0) {
    ReportHostError("put on the disk", replacement.replaces, errno);
    NoteError(dosAccessDenied, replacement.replaces + ": " + std::strerror(errno));
    DosClose(handle);
    return dosAccessDenied;
  }
  if (renameat(replacement.folder->fd.Get(), replacement.copyName.c_str(),
               replacement.folder->fd.Get(), replacement.replacedName.c_str()) != 0) {
    const int failure = errno;
    const std::string replaces = replacement.replaces;  // the close ends the replacement
    if (!IsOrdinaryHostError(failure)) ReportHostError("replace", replaces, failure);
    DosClose(handle);
    return OpenError(failure, replaces);
  }
  ThePathCache().Changed(PathChange::nameMade, replacement.listedPath);
  const std::unique_ptr<Replacement> done = std::move(file->replacement);
  const HostFolder& folder = *done->folder;
  const bool committed = CommitDirectory(folder);
  const int failure = errno;
  done->oldFd.Reset();
  *file = OpenFile{};
  if (!committed) {
    // The new file is in place, but a crash now could still bring the old one back.
    ReportHostError("put on the disk the folder of", done->replaces, failure);
    return NoteError(dosAccessDenied,
                     folder.real + ": cannot be put on the disk: " + std::strerror(failure));
  }
  RemoveLeftoverCopies(folder, *done);
  return dosOk;
}

void SetDiskDelay(std::chrono::milliseconds delay) { diskDelay = delay; }

}  // namespace quillon
