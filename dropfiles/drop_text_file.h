#pragma once
// The line-oriented drop files (DOOR.SYS, CALLINFO.BBS, DORINFO): items and lines read as a
// BASIC runtime reads them, lines and numbers written with CR LF. A reader that reads past the
// end of the file ends the program with a message on the local screen, writing nothing back.
// A writer re-reads the old file first and learns of its end from `endReached`: a file that
// has lost lines since start-up is the BBS's business, and the writer leaves it as it is. A
// file created for writing replaces the old one whole when it is closed.
#include <cstdint>
#include <string>

#include "platform/dos/text_file.h"
#include "quillon/caller_session.h"

namespace quillon {

struct DropTextFile;

// Why a writer leaves its drop file as it is, for the exit sequence (empty: written back).
constexpr const char* lostLinesCause = "it has fewer lines than when the door started";
// `refusal`: why the re-read was refused, when the file opened (see `refusal` below).
std::string RereadCause(const std::string& refusal = "");

// A text drop file's reader up to CompleteSession: BeginReader, the file's lines taken into the
// caller session by `takeLines`, the file closed. Answers the allowance `takeLines` found.
float ReadDropLines(float (*takeLines)(DropTextFile&));

struct DropTextFile {
  TextFile file;
  std::string path;
  std::string line;       // the current line, zero bytes dropped
  std::string rawLine;    // the current line as the file holds it
  size_t column = 0;      // where the next item starts in `line`
  bool lineEnded = true;  // the next read starts on the next line
  int lineNumber = 0;     // of the current line, from 1
  bool endEndsDoor = true;
  bool endReached = false;  // a read found no line left; it read as empty
  std::string refusal;      // why a file that opened was refused (it is too large), else empty

  // False when the file cannot be opened, or is larger than any drop file (`refusal`).
  bool OpenInput(const std::string& dosPath);
  // For a writer's re-read: the end of the file reads as empty and sets `endReached`.
  bool OpenForRereading(const std::string& dosPath);
  bool Create(const std::string& dosPath);
  // For a created file: dosOk once the new contents have taken the old one's place.
  uint16_t Close();
  // The same for a writer: empty when the file was written back, else why not.
  std::string CloseWritten();

  // The next item: up to a comma or the line end (a quoted text up to its closing quote).
  void ReadItem(std::string& text);
  void ReadItem(int16_t& number);
  void ReadItem(int32_t& number);
  void ReadItem(float& number);
  void ReadItem(double& number);
  template <size_t n>
  void ReadItem(FixedText<n>& field) {
    std::string text;
    ReadItem(text);
    field = text;
  }
  std::string Item();
  // The rest of the current line, at most 255 characters.
  void ReadLine(std::string& text);
  std::string WholeLine();
  // The next line as the file holds it, whatever its length (the rest of the current line
  // when an item stopped inside it), for a line that is written back unchanged.
  void CopyLine(std::string& text);
  // Nothing is left to read.
  bool AtEnd();

  void WriteLine(const std::string& text);
  template <size_t n>
  void WriteLine(const FixedText<n>& field) {
    WriteLine(field.Text());
  }
  // The number text, a blank, CR LF: 8 is written " 8 ".
  void WriteNumber(float number);
  void WriteNumber(double number);

 private:
  bool NextLineIfEnded();
  double ReadNumberItem();
};

}  // namespace quillon
