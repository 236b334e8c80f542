#include "platform/dos/text_file.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace quillon {

namespace {

// Read ahead in blocks of a few clusters: a configuration may hold a line per node, and each
// block is a call to the host.
constexpr uint16_t readAhead = 8192;
constexpr char endOfText = 0x1A;  // Ctrl-Z
constexpr char byteOrderMark[] = "\xEF\xBB\xBF";

// Reads another block into the buffer; false once the file has nothing more.
bool FillBuffer(TextFile& file) {
  if (file.atEnd) return false;
  if (file.bufferPos > 0) {
    file.buffer.erase(0, file.bufferPos);
    file.bufferPos = 0;
  }
  char block[readAhead];
  uint16_t done = 0;
  if (DosRead(file.handle, block, readAhead, done) != dosOk || done == 0) {
    file.atEnd = true;
    return false;
  }
  const char* start = block;
  if (!file.started && std::string_view(block, done).starts_with(byteOrderMark)) start += 3;
  file.started = true;
  const size_t count = size_t(block + done - start);
  const auto* stop = static_cast<const char*>(std::memchr(start, endOfText, count));
  file.buffer.append(start, stop ? size_t(stop - start) : count);
  if (stop) file.atEnd = true;
  return true;
}

}  // namespace

uint16_t OpenText(TextFile& file, const std::string& path, TextMode mode, uint8_t sharing) {
  file = TextFile{};
  const uint8_t share = sharing & openSharingMask;
  uint16_t error = dosOk;
  switch (mode) {
    case TextMode::input: error = DosOpen(path, openRead | share, file.handle); break;
    case TextMode::output:
      error = DosOpenOrCreate(path, openWrite | share, true, file.handle);
      break;
    case TextMode::replace: error = DosCreateReplacement(path, file.handle); break;
    case TextMode::append: {
      error = DosOpenOrCreate(path, openWrite | share, false, file.handle);
      uint32_t end;
      if (error == dosOk) DosSeek(file.handle, 0, seekFromEnd, end);
      break;
    }
  }
  if (error != dosOk) return error;
  file.open = true;
  file.mode = mode;
  return dosOk;
}

namespace {

// Takes `length` bytes of the line at `bufferPos`, at most the longest line.
void TakeLine(TextFile& file, size_t length, std::string& line) {
  line.assign(file.buffer, file.bufferPos, std::min(length, longestTextLine));
}

// Drops the rest of a line too long to keep, block by block, up to and with its line end.
void SkipRestOfLine(TextFile& file) {
  for (;;) {
    const size_t newline = file.buffer.find('\n', file.bufferPos);
    if (newline != std::string::npos) {
      file.bufferPos = newline + 1;
      return;
    }
    file.bufferPos = file.buffer.size();
    if (!FillBuffer(file)) return;
  }
}

}  // namespace

bool ReadTextLine(TextFile& file, std::string& line) {
  line.clear();
  if (!file.open || file.mode != TextMode::input) return false;
  // How much of the line is known to hold no line end: each block is searched once, so a
  // line costs its length, however many blocks it spans.
  size_t searched = 0;
  for (;;) {
    const size_t newline = file.buffer.find('\n', file.bufferPos + searched);
    if (newline != std::string::npos) {
      size_t end = newline;
      if (end > file.bufferPos && file.buffer[end - 1] == '\r') --end;
      TakeLine(file, end - file.bufferPos, line);
      file.bufferPos = newline + 1;
      return true;
    }
    searched = file.buffer.size() - file.bufferPos;
    // Past the longest line and a CR: the line is cut, whatever its length.
    if (searched > longestTextLine + 1) {
      TakeLine(file, longestTextLine, line);
      SkipRestOfLine(file);
      return true;
    }
    if (!FillBuffer(file)) break;
  }
  // A last line without a line end is a line all the same.
  if (file.bufferPos == file.buffer.size()) return false;
  TakeLine(file, file.buffer.size() - file.bufferPos, line);
  file.bufferPos = file.buffer.size();
  return true;
}

bool TextAtEnd(TextFile& file) {
  if (!file.open || file.mode != TextMode::input) return true;
  // A loop, since a block holding only a byte order mark, or starting with Ctrl-Z, succeeds but
  // adds nothing.
  while (file.bufferPos == file.buffer.size()) {
    if (!FillBuffer(file)) return true;
  }
  return false;
}

uint16_t WriteText(TextFile& file, const std::string& text) {
  if (!file.open || file.mode == TextMode::input) return dosAccessDenied;
  size_t written = 0;
  uint16_t error = dosOk;
  while (error == dosOk && written < text.size()) {
    // DOS counts are 16 bits wide: 100000 bytes go out as 65535 and then 34465.
    const uint16_t count = uint16_t(std::min<size_t>(text.size() - written, 0xFFFF));
    uint16_t done = 0;
    error = DosWrite(file.handle, text.data() + written, count, done);
    // A short write without an error code means the disk is full; setting the error also ends the
    // loop.
    if (error == dosOk && done < count) error = dosDiskFull;
    written += done;
  }
  // The first failure sticks, even if later writes succeed, because CloseText decides by it.
  if (file.writeError == dosOk) file.writeError = error;
  return error;
}

// A replacement is committed only if no write failed; otherwise the handle is just closed and the
// first write error returned. Closing again does nothing and returns dosOk.
uint16_t CloseText(TextFile& file) {
  uint16_t error = dosOk;
  if (file.open) {
    if (file.mode == TextMode::replace && file.writeError == dosOk) {
      error = DosCommitReplacement(file.handle);
    } else {
      DosClose(file.handle);
      error = file.writeError;
    }
  }
  file = TextFile{};
  return error;
}

// Bytes come back raw, with Ctrl-Z and any byte order mark kept. After a read error, bytes still
// holds what came before it.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  uint16_t handle;
  if (DosOpen(path, openRead | shareDenyNone, handle) != dosOk) return false;
  char block[readAhead];
  uint16_t done = 0;
  uint16_t error;
  while ((error = DosRead(handle, block, readAhead, done)) == dosOk && done > 0) {
    bytes.append(block, done);
  }
  DosClose(handle);
  return error == dosOk;
}

uint16_t ReplaceWholeFile(const std::string& path, const std::string& bytes) {
  TextFile file;
  const uint16_t error = OpenText(file, path, TextMode::replace, shareCompatibility);
  if (error != dosOk) return error;
  // The result can be ignored here, as CloseText returns the same error from writeError.
  WriteText(file, bytes);
  return CloseText(file);
}

uint16_t OpenRecords(RecordFile& file, std::string_view path, uint16_t recordLength, uint8_t mode) {
  file = RecordFile{};
  if (recordLength == 0) return dosInvalidFunction;
  // As BASIC's random files: a file opened for writing is made when it is missing.
  const bool writes = (mode & openAccessMask) != openRead;
  const uint16_t error =
      writes ? DosOpenOrCreate(path, mode, false, file.handle) : DosOpen(path, mode, file.handle);
  if (error != dosOk) return error;
  file.open = true;
  file.recordLength = recordLength;
  return dosOk;
}

namespace {

// Records count from 1: with 128-byte records, record 3 starts at byte 256.
uint16_t SeekRecord(RecordFile& file, uint32_t number) {
  if (!file.open) return dosInvalidHandle;
  if (number == 0) return dosInvalidFunction;
  // Multiplied in 64 bits so that an offset too large for DOS is seen, not wrapped: with
  // 65535-byte records, record 65538 still fits and 65539 is refused.
  const uint64_t start = uint64_t{number - 1} * file.recordLength;
  if (start > UINT32_MAX) return dosInvalidFunction;
  uint32_t position;
  return DosSeek(file.handle, int32_t(uint32_t(start)), seekFromStart, position);
}

}  // namespace

uint16_t GetRecord(RecordFile& file, uint32_t number, void* record, uint16_t& done) {
  done = 0;
  const uint16_t error = SeekRecord(file, number);
  if (error != dosOk) return error;
  auto* bytes = static_cast<uint8_t*>(record);
  const uint16_t readError = DosRead(file.handle, bytes, file.recordLength, done);
  // The caller always gets a full record: if 40 of 128 bytes were read, the other 88 are zeroed,
  // and done tells the two apart. When the seek fails, the record is left untouched.
  std::memset(bytes + done, 0, file.recordLength - done);
  return readError;
}

uint16_t PutRecord(RecordFile& file, uint32_t number, const void* record) {
  const uint16_t error = SeekRecord(file, number);
  if (error != dosOk) return error;
  uint16_t done = 0;
  const uint16_t writeError = DosWrite(file.handle, record, file.recordLength, done);
  if (writeError != dosOk) return writeError;
  return done < file.recordLength ? dosDiskFull : dosOk;
}

namespace {

// A lock call on the bytes of record n.
uint16_t OnRecordBytes(RecordFile& file, uint32_t number,
                       uint16_t (*call)(uint16_t handle, uint32_t offset, uint32_t length)) {
  if (!file.open) return dosInvalidHandle;
  if (number == 0) return dosInvalidFunction;
  return call(file.handle, (number - 1) * file.recordLength, file.recordLength);
}

}  // namespace

// GetRecord and PutRecord take no lock themselves, so a caller that reads, changes and writes back
// a shared record must hold one around both.
uint16_t LockRecord(RecordFile& file, uint32_t number) {
  return OnRecordBytes(file, number, DosLock);
}

uint16_t LockRecordShared(RecordFile& file, uint32_t number) {
  return OnRecordBytes(file, number, DosLockShared);
}

uint16_t UnlockRecord(RecordFile& file, uint32_t number) {
  return OnRecordBytes(file, number, DosUnlock);
}

uint16_t RecordFileLength(RecordFile& file, uint32_t& bytes) {
  bytes = 0;
  if (!file.open) return dosInvalidHandle;
  return DosFileLength(file.handle, bytes);
}

// Resetting the struct makes later record calls return dosInvalidHandle instead of using a stale
// handle.
void CloseRecords(RecordFile& file) {
  if (file.open) DosClose(file.handle);
  file = RecordFile{};
}

}  // namespace quillon
