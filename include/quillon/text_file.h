#pragma once
/// \file
/// Sequential text files and fixed-length record files on DOS handles, as a BASIC runtime
/// offers them: line input that accepts CR LF and LF alone (a Ctrl-Z ends the text, as DOS
/// editors leave one; a UTF-8 byte order mark before the first line is skipped, as Windows
/// editors write one), output written as given (the caller ends its lines with CR LF), and
/// records numbered from 1. A file that is replaced is written whole beside the old one and
/// takes its place when closed (DosCreateReplacement).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "quillon/files.h"

namespace quillon {

/// How OpenText opens a text file.
enum class TextMode {
  input,   ///< Lines read from the start.
  output,  ///< Written from the start, the file emptied or made.
  append,  ///< Written after the file's end, the file made when missing.
  replace  ///< Output into a replacement of the file, which CloseText puts in its place.
};

/// A text file open on a DOS handle.
struct TextFile {
  uint16_t handle = 0;              ///< The DOS handle.
  bool open = false;                ///< The handle is open.
  TextMode mode = TextMode::input;  ///< How it was opened.
  std::string buffer;               ///< Read ahead, not yet returned.
  size_t bufferPos = 0;             ///< The first byte of `buffer` not yet returned.
  bool atEnd = false;               ///< The handle has no more bytes.
  bool started = false;             ///< The first block has been read.
  uint16_t writeError = dosOk;      ///< The first write that failed.
};

/// The most of one line that ReadTextLine keeps (1 MiB): far beyond any line of a
/// configuration, drop file or screen, and few enough bytes that a file without line ends
/// cannot bloat the door.
constexpr size_t longestTextLine = size_t{1} << 20;

/// Opens the file as `mode` says, with the sharing bits of `sharing`.
uint16_t OpenText(TextFile& file, const std::string& path, TextMode mode, uint8_t sharing);
/// One line without its line end; false at end of file (line left empty). A longer line than
/// longestTextLine is cut there: the rest, up to its line end, is read past and dropped. Each
/// byte is looked at once, so a line costs its length in time.
bool ReadTextLine(TextFile& file, std::string& line);
/// Whether no line is left to read; true for a file not open for input.
bool TextAtEnd(TextFile& file);
/// Writes the text as it stands; a full disk answers dosDiskFull.
uint16_t WriteText(TextFile& file, const std::string& text);
/// Closes the file. A replacement takes the old file's place only when every write went
/// through; otherwise it is thrown away and the old file stays. Answers dosOk or the error
/// that kept it out.
uint16_t CloseText(TextFile& file);

/// The whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
/// Puts `bytes` in the file's place, whole, as a replacement.
uint16_t ReplaceWholeFile(const std::string& path, const std::string& bytes);

/// A file of fixed-length records open on a DOS handle.
struct RecordFile {
  uint16_t handle = 0;          ///< The DOS handle.
  bool open = false;            ///< The handle is open.
  uint16_t recordLength = 128;  ///< Bytes in a record.
};

/// Opens the file with a DOS open mode; a file opened for writing is made when it is missing.
uint16_t OpenRecords(RecordFile& file, std::string_view path, uint16_t recordLength, uint8_t mode);
/// Record n (from 1). Bytes past the end of the file read as zero bytes; `done` tells how many
/// came from the file.
uint16_t GetRecord(RecordFile& file, uint32_t number, void* record, uint16_t& done);
/// Writes record n (from 1) whole; a full disk answers dosDiskFull.
uint16_t PutRecord(RecordFile& file, uint32_t number, const void* record);
/// Locks record n's bytes, as DosLock does.
uint16_t LockRecord(RecordFile& file, uint32_t number);
/// Locks record n's bytes shared, as DosLockShared does.
uint16_t LockRecordShared(RecordFile& file, uint32_t number);
/// Releases record n's lock.
uint16_t UnlockRecord(RecordFile& file, uint32_t number);
/// The file's length in bytes.
uint16_t RecordFileLength(RecordFile& file, uint32_t& bytes);
/// Closes the file, when open.
void CloseRecords(RecordFile& file);

}  // namespace quillon
