#pragma once
// Sequential text files and fixed-length record files on DOS handles, as a BASIC runtime
// offers them: line input that accepts CR LF and LF alone (a Ctrl-Z ends the text, as DOS
// editors leave one; a UTF-8 byte order mark before the first line is skipped, as Windows
// editors write one), output written as given (the caller ends its lines with CR LF), and
// records numbered from 1. A file that is replaced is written whole beside the old one and
// takes its place when closed (DosCreateReplacement).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "quillon/files.h"

namespace quillon {

// `replace`: output into a replacement of the file, which CloseText puts in its place.
enum class TextMode { input, output, append, replace };

struct TextFile {
  uint16_t handle = 0;
  bool open = false;
  TextMode mode = TextMode::input;
  std::string buffer;  // read ahead, not yet returned
  size_t bufferPos = 0;
  bool atEnd = false;           // the handle has no more bytes
  bool started = false;         // the first block has been read
  uint16_t writeError = dosOk;  // the first write that failed
};

// The most of one line that ReadTextLine keeps (1 MiB): far beyond any line of a
// configuration, drop file or screen, and few enough bytes that a file without line ends
// cannot bloat the door.
constexpr size_t longestTextLine = size_t{1} << 20;

uint16_t OpenText(TextFile& file, const std::string& path, TextMode mode, uint8_t sharing);
// One line without its line end; false at end of file (line left empty). A longer line than
// longestTextLine is cut there: the rest, up to its line end, is read past and dropped. Each
// byte is looked at once, so a line costs its length in time.
bool ReadTextLine(TextFile& file, std::string& line);
bool TextAtEnd(TextFile& file);
uint16_t WriteText(TextFile& file, const std::string& text);
// A replacement takes the old file's place only when every write went through; otherwise it
// is thrown away and the old file stays. Answers dosOk or the error that kept it out.
uint16_t CloseText(TextFile& file);

// The whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// Puts `bytes` in the file's place, whole, as a replacement.
uint16_t ReplaceWholeFile(const std::string& path, const std::string& bytes);

struct RecordFile {
  uint16_t handle = 0;
  bool open = false;
  uint16_t recordLength = 128;
};

uint16_t OpenRecords(RecordFile& file, std::string_view path, uint16_t recordLength, uint8_t mode);
// Record n (from 1). Bytes past the end of the file read as zero bytes; `done` tells how many
// came from the file.
uint16_t GetRecord(RecordFile& file, uint32_t number, void* record, uint16_t& done);
uint16_t PutRecord(RecordFile& file, uint32_t number, const void* record);
uint16_t LockRecord(RecordFile& file, uint32_t number);
uint16_t LockRecordShared(RecordFile& file, uint32_t number);  // see DosLockShared
uint16_t UnlockRecord(RecordFile& file, uint32_t number);
uint16_t RecordFileLength(RecordFile& file, uint32_t& bytes);
void CloseRecords(RecordFile& file);

}  // namespace quillon
