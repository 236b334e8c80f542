#pragma once
// The line-oriented drop files (DOOR.SYS, CALLINFO.BBS, DORINFO): items and lines read as a
// BASIC runtime reads them, lines and numbers written with CR LF. Reading past the end of the
// file ends the program with a message on the local screen; nothing is written back.
#include <cstdint>
#include <string>

#include "dropfiles/fixed_text.h"
#include "platform/dos/text_file.h"

struct DropTextFile {
  TextFile file;
  std::string path;
  std::string line;       // the current line, zero bytes dropped
  size_t column = 0;      // where the next item starts in `line`
  bool lineEnded = true;  // the next read starts on the next line

  // False when the file cannot be opened.
  bool openInput(const std::string& dosPath);
  bool create(const std::string& dosPath);
  void close();

  // The next item: up to a comma or the line end (a quoted text up to its closing quote).
  void readItem(std::string& text);
  void readItem(int16_t& number);
  void readItem(int32_t& number);
  void readItem(float& number);
  void readItem(double& number);
  template <size_t n>
  void readItem(FixedText<n>& field) {
    std::string text;
    readItem(text);
    field = text;
  }
  // The rest of the current line.
  void readLine(std::string& text);

  void writeLine(const std::string& text);
  template <size_t n>
  void writeLine(const FixedText<n>& field) {
    writeLine(field.Text());
  }
  // The number text, a blank, CR LF: 8 is written " 8 ".
  void writeNumber(float number);
  void writeNumber(double number);

 private:
  void nextLineIfEnded();
  double readNumberItem();
};
