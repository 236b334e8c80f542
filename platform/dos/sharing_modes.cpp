#include "platform/dos/sharing_modes.h"

#include <cerrno>

#include "platform/dos/dos.h"
#include "platform/dos/host_errors.h"
#include "platform/dos/ofd_locks.h"

namespace quillon {

namespace {

// Sentinel bytes, far beyond any file DOS can address (4 GB).
constexpr off_t sentinelBase = off_t{1} << 62;
constexpr off_t readAccessSentinel = sentinelBase + 0;
constexpr off_t writeAccessSentinel = sentinelBase + 1;
constexpr off_t denyReadSentinel = sentinelBase + 2;
constexpr off_t denyWriteSentinel = sentinelBase + 3;
constexpr off_t sentinelCount = 4;

void ReleaseSentinels(int fd) {
  struct flock lock = OfdRange(F_UNLCK, sentinelBase, sentinelCount);
  OfdLockControl(fd, F_OFD_SETLK, lock);
}

enum class Probe { clear, taken, unsupported };

Probe MarkSentinel(int fd, off_t sentinel) {
  struct flock lock = OfdRange(F_RDLCK, sentinel, 1);
  if (OfdLockControl(fd, F_OFD_SETLK, lock) == 0) return Probe::clear;
  // A foreign write lock over the sentinel (a whole-file lock): the file is busy.
  if (errno == EAGAIN || errno == EACCES) return Probe::taken;
  return Probe::unsupported;
}

// Whether another open description holds a lock on the sentinel. Our own marks never
// conflict with our own probe; a foreign lock that covers the byte counts as taken too.
Probe OthersHold(int fd, off_t sentinel) {
  struct flock lock = OfdRange(F_WRLCK, sentinel, 1);
  if (OfdLockControl(fd, F_OFD_GETLK, lock) != 0) return Probe::unsupported;
  return lock.l_type == F_UNLCK ? Probe::clear : Probe::taken;
}

}  // namespace

bool SharingFromMode(uint8_t mode, SharingClaim& claim) {
  claim = SharingClaim{};
  switch (mode & openAccessMask) {
    case openRead: claim.read = true; break;
    case openWrite: claim.write = true; break;
    case openReadWrite: claim.read = claim.write = true; break;
    default: return false;
  }
  switch (mode & openSharingMask) {
    case shareCompatibility: break;
    case shareDenyAll: claim.denyRead = claim.denyWrite = true; break;
    case shareDenyWrite: claim.denyWrite = true; break;
    case shareDenyRead: claim.denyRead = true; break;
    case shareDenyNone: break;
    default: return false;
  }
  return true;
}

// Marks first, then probes: of two opens racing for conflicting claims, at least one sees
// the other's marks, so both cannot succeed (both may fail, and the sharing retry settles it).
uint16_t ClaimSharing(int fd, const SharingClaim& claim, const std::string& hostPath) {
  const struct {
    bool wanted;
    off_t mark;
    off_t conflicting;
  } rules[] = {
      {claim.read, readAccessSentinel, denyReadSentinel},
      {claim.write, writeAccessSentinel, denyWriteSentinel},
      {claim.denyRead, denyReadSentinel, readAccessSentinel},
      {claim.denyWrite, denyWriteSentinel, writeAccessSentinel},
  };
  Probe outcome = Probe::clear;
  for (const auto& rule : rules) {
    if (rule.wanted && outcome == Probe::clear) outcome = MarkSentinel(fd, rule.mark);
  }
  for (const auto& rule : rules) {
    if (rule.wanted && outcome == Probe::clear) outcome = OthersHold(fd, rule.conflicting);
  }
  switch (outcome) {
    case Probe::clear: return dosOk;
    case Probe::taken: ReleaseSentinels(fd); return dosSharingViolation;
    case Probe::unsupported: break;
  }
  // A filesystem without OFD locks, or a file that could be opened only for writing (a read
  // lock needs read access): the open goes ahead without sharing protection.
  if (errno == EBADF) {
    ReportHostProblem("keep sharing modes on", hostPath, "the file opens for writing only");
  } else {
    ReportHostError("keep sharing modes on", hostPath, errno);
  }
  ReleaseSentinels(fd);
  return dosOk;
}

}  // namespace quillon
