/*
 * Wraps a DOS file handle in a File that owns it and closes it once. Open and OpenOrCreate make
 * one; the other operations first check that it is still open, then make their DOS call and turn a
 * failing code into an Error with the path and cause. Reads and writes are split into pieces DOS
 * can move in one call. All of them share the handle's one file position, so the order of seeks,
 * reads and writes matters.
 */
#include "quillon/api/file.h"

#include <algorithm>
#include <utility>

#include "quillon/door.h"
#include "quillon/files.h"

namespace quillon {

namespace {

// DOS moves at most this much in one call.
constexpr uint32_t largestTransfer = 0x8000;

uint8_t OpenMode(Access access, Sharing sharing) {
  const uint8_t accessBits = access == Access::read    ? openRead
                             : access == Access::write ? openWrite
                                                       : openReadWrite;
  const uint8_t sharingBits = sharing == Sharing::denyNone    ? shareDenyNone
                              : sharing == Sharing::denyRead  ? shareDenyRead
                              : sharing == Sharing::denyWrite ? shareDenyWrite
                                                              : shareDenyAll;
  // Access and sharing use separate bits of the DOS open mode, so OR joins them without loss.
  return uint8_t(accessBits | sharingBits);
}

// Right after the DOS call that failed, whose cause it tells.
Error Failed(uint16_t code, const std::string& path, const std::string& what) {
  return Error(code, path + " cannot be " + what + ": " + FailureCause());
}

}  // namespace

File::File(uint16_t dosHandle, std::string dosPath)
    : handle(dosHandle), open(true), path(std::move(dosPath)) {}

// The source's open flag is cleared, so only the new File closes the handle.
File::File(File&& other) noexcept
    : handle(other.handle), open(std::exchange(other.open, false)), path(std::move(other.path)) {}

File& File::operator=(File&& other) noexcept {
  // Without this test, assigning a File to itself would close the handle and still mark it open.
  if (this != &other) {
    if (open) DosClose(handle);
    handle = other.handle;
    open = std::exchange(other.open, false);
    path = std::move(other.path);
  }
  return *this;
}

// The result of this close is dropped; a caller that must know whether it worked calls Close
// first.
File::~File() {
  if (open) DosClose(handle);
}

Result<File> File::Open(std::string_view path, Access access, Sharing sharing) {
  uint16_t handle = 0;
  const uint16_t code = DosOpen(path, OpenMode(access, sharing), handle);
  if (code != dosOk) return Failed(code, std::string(path), "opened");
  return File(handle, std::string(path));
}

Result<File> File::OpenOrCreate(std::string_view path, Access access, Sharing sharing) {
  uint16_t handle = 0;
  const uint16_t code = DosOpenOrCreate(path, OpenMode(access, sharing), false, handle);
  if (code != dosOk) return Failed(code, std::string(path), "opened");
  return File(handle, std::string(path));
}

Result<std::string> File::Read(uint32_t count) {
  if (!open) return Error(dosInvalidHandle, path + " is not open");
  std::string bytes;
  // A count of 70000 is read as 32768, 32768 and 4464 bytes. At the end of the file the result is
  // shorter than asked, or empty, and that is no error.
  while (bytes.size() < count) {
    char buffer[largestTransfer];
    const uint16_t wanted =
        uint16_t(std::min<uint32_t>(count - uint32_t(bytes.size()), largestTransfer));
    uint16_t done = 0;
    const uint16_t code = DosRead(handle, buffer, wanted, done);
    if (code != dosOk) return Failed(code, path, "read");
    bytes.append(buffer, done);
    if (done < wanted) break;  // the end of the file
  }
  return bytes;
}

Result<std::string> File::ReadToEnd() {
  std::string bytes;
  for (;;) {
    Result<std::string> piece = Read(largestTransfer);
    if (!piece) return piece;
    bytes += piece.Value();
    // Only a short piece marks the end, so a file of exactly 32768 bytes takes a second read that
    // returns nothing.
    if (piece.Value().size() < largestTransfer) return bytes;
  }
}

Result<void> File::Write(std::string_view bytes) {
  if (!open) return Error(dosInvalidHandle, path + " is not open");
  // Empty input makes no DOS call: a DOS write of zero bytes would cut the file off at the current
  // position.
  while (!bytes.empty()) {
    const uint16_t count = uint16_t(std::min<size_t>(bytes.size(), largestTransfer));
    uint16_t done = 0;
    const uint16_t code = DosWrite(handle, bytes.data(), count, done);
    if (code != dosOk) return Failed(code, path, "written");
    // DOS reports a full disk as a short count with no error code, so the count has to be
    // compared. The bytes that did fit stay in the file.
    if (done < count) return Error(dosDiskFull, path + " cannot be written: the disk is full");
    bytes.remove_prefix(count);
  }
  return {};
}

Result<void> File::Append(std::string_view bytes) {
  if (!open) return Error(dosInvalidHandle, path + " is not open");
  uint32_t end = 0;
  // The seek moves the shared position, so a Read or Write after Append goes on behind the new
  // bytes.
  const uint16_t code = DosSeek(handle, 0, seekFromEnd, end);
  if (code != dosOk) return Failed(code, path, "written");
  return Write(bytes);
}

Result<uint32_t> File::SeekTo(uint32_t offset) {
  if (!open) return Error(dosInvalidHandle, path + " is not open");
  uint32_t position = 0;
  const uint16_t code = DosSeek(handle, int32_t(offset), seekFromStart, position);
  if (code != dosOk) return Failed(code, path, "read");
  return position;
}

Result<uint32_t> File::Length() {
  if (!open) return Error(dosInvalidHandle, path + " is not open");
  uint32_t length = 0;
  const uint16_t code = DosFileLength(handle, length);
  if (code != dosOk) return Failed(code, path, "read");
  return length;
}

Result<void> File::Lock(uint32_t offset, uint32_t length) {
  if (!open) return Error(dosInvalidHandle, path + " is not open");
  const uint16_t code = DosLock(handle, offset, length);
  if (code != dosOk) return Failed(code, path, "locked");
  return {};
}

Result<void> File::Unlock(uint32_t offset, uint32_t length) {
  if (!open) return Error(dosInvalidHandle, path + " is not open");
  const uint16_t code = DosUnlock(handle, offset, length);
  if (code != dosOk) return Failed(code, path, "unlocked");
  return {};
}

Result<void> File::Close() {
  if (!open) return Error(dosInvalidHandle, path + " is not open");
  // Cleared before the call, so that after a failed close the destructor does not close the same
  // handle number again, which DOS may by then have given to another file.
  open = false;
  const uint16_t code = DosClose(handle);
  if (code != dosOk) return Failed(code, path, "written");
  return {};
}

}  // namespace quillon
