/*
 * Reads comma-separated items and whole lines through one cursor, and writes lines to a
 * replacement file. Each read first calls NextLineIfEnded, which fetches a line only when
 * lineEnded is set; the read then moves column past its item or sets lineEnded again. Items and
 * lines can therefore be mixed, a line read taking what the items before it left. A file must be
 * opened before it is read or written, and the outcome of a write is known only from closing it.
 */
#include "dropfiles/drop_text_file.h"

#include "door/door_config.h"
#include "door/run_report.h"
#include "door/start_up.h"
#include "dropfiles/caller_session.h"
#include "dropfiles/drop_file_missing.h"
#include "dropfiles/drop_file_size.h"
#include "dropfiles/number_text.h"
#include "dropfiles/number_value.h"

namespace quillon {

namespace {

// Caps text items and ReadLine; CopyLine is exempt, so a line that is written back keeps its
// length.
constexpr size_t longestItem = 255;

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

}  // namespace

float ReadDropLines(float (*takeLines)(DropTextFile&)) {
  BeginReader();
  DropTextFile file;
  if (!file.OpenInput(doorConfig.dropFilePath)) {
    // An empty refusal means the open itself failed; otherwise the file opened and was turned down
    // for its size or because it could not be measured.
    if (file.refusal.empty()) DropFileMissing();
    FailStartUp("Drop file ( " + doorConfig.dropFilePath + " ) is too large!", file.refusal);
  }
  const float allowance = takeLines(file);
  file.Close();
  return allowance;
}

bool DropTextFile::OpenInput(const std::string& dosPath) {
  path = dosPath;
  refusal.clear();
  if (OpenText(file, dosPath, TextMode::input, shareDenyNone) != dosOk) return false;
  refusal = OversizeCause(file.handle, dosPath, "drop file");
  if (refusal.empty()) return true;
  CloseText(file);
  return false;
}

bool DropTextFile::OpenForRereading(const std::string& dosPath) {
  // Must be set before the first read, since NextLineIfEnded tests it when no line is left.
  endEndsDoor = false;
  return OpenInput(dosPath);
}

bool DropTextFile::Create(const std::string& dosPath) {
  path = dosPath;
  return OpenText(file, dosPath, TextMode::replace, shareCompatibility) == dosOk;
}

uint16_t DropTextFile::Close() { return CloseText(file); }

std::string DropTextFile::CloseWritten() { return Close() == dosOk ? "" : FailureCause(); }

std::string RereadCause(const std::string& refusal) {
  return "it cannot be read again: " + (refusal.empty() ? FailureCause() : refusal);
}

// False at the end of the file, where the line reads as empty.
bool DropTextFile::NextLineIfEnded() {
  if (!lineEnded) return true;
  column = 0;
  line.clear();
  if (!ReadTextLine(file, rawLine)) {
    if (endEndsDoor) {
      FailStartUp("Drop file ( " + path + " ) ends too early!",
                  "it ends after line " + std::to_string(lineNumber));
    }
    // lineEnded stays true over an empty line, so texts read as empty and numbers as 0, and later
    // reads come here again.
    endReached = true;
    return false;
  }
  ++lineNumber;
  for (char c : rawLine) {
    if (c != '\0') line += c;
  }
  lineEnded = false;
  return true;
}

void DropTextFile::ReadItem(std::string& text) {
  NextLineIfEnded();
  while (column < line.size() && IsBlankOrTab(line[column])) ++column;

  size_t comma;
  if (column < line.size() && line[column] == '"') {
    const size_t closing = line.find('"', column + 1);
    // A text without a closing quote runs to the line end.
    const size_t end = closing == std::string::npos ? line.size() : closing;
    text = line.substr(column + 1, end - column - 1);
    // The search starts at the closing quote, so commas inside the quotes do not split the item,
    // and text between the quote and the next comma is dropped.
    comma = line.find(',', end);
  } else {
    comma = line.find(',', column);
    const size_t end = comma == std::string::npos ? line.size() : comma;
    text = line.substr(column, end - column);
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  if (comma == std::string::npos) {
    lineEnded = true;
  } else {
    // After "A," column equals the line's length and the line has not ended: the next item is
    // empty and comes from this same line.
    column = comma + 1;
  }
  if (text.size() > longestItem) text.resize(longestItem);
}

// A blank ends a number as a comma does: "12 34" gives 12, then 34 from the same line, while "8 "
// gives 8 and ends the line.
double DropTextFile::ReadNumberItem() {
  NextLineIfEnded();
  while (column < line.size() && IsBlankOrTab(line[column])) ++column;
  const size_t start = column;
  while (column < line.size() && line[column] != ',' && line[column] != ' ') ++column;
  const double value = NumberValue(std::string_view(line).substr(start, column - start));

  // Blanks up to a comma or the line end go with the item; other text starts the next one.
  size_t after = column;
  while (after < line.size() && line[after] == ' ') ++after;
  if (after == line.size()) {
    lineEnded = true;
  } else if (line[after] == ',') {
    column = after + 1;
  } else {
    column = after;
  }
  return value;
}

void DropTextFile::ReadItem(int16_t& number) { number = RoundToInt16(ReadNumberItem()); }

void DropTextFile::ReadItem(int32_t& number) { number = RoundToInt32(ReadNumberItem()); }

void DropTextFile::ReadItem(float& number) { number = float(ReadNumberItem()); }

void DropTextFile::ReadItem(double& number) { number = ReadNumberItem(); }

std::string DropTextFile::Item() {
  std::string text;
  ReadItem(text);
  return text;
}

std::string DropTextFile::WholeLine() {
  std::string text;
  ReadLine(text);
  return text;
}

void DropTextFile::ReadLine(std::string& text) {
  NextLineIfEnded();
  // column never exceeds the line's length, so substr cannot throw here.
  text = line.substr(column, longestItem);
  lineEnded = true;
}

void DropTextFile::CopyLine(std::string& text) {
  // Taken before NextLineIfEnded clears the flag. Only a line copied from its start can use
  // rawLine, zero bytes included; column counts positions in the stripped line.
  const bool wholeLine = lineEnded;
  NextLineIfEnded();
  text = wholeLine ? rawLine : line.substr(column);
  lineEnded = true;
}

// A line with items still to come, even an empty one after a last comma, is not the end.
bool DropTextFile::AtEnd() { return lineEnded && TextAtEnd(file); }

void DropTextFile::WriteLine(const std::string& text) { WriteText(file, text + "\r\n"); }

void DropTextFile::WriteNumber(float number) { WriteLine(NumberText(number) + " "); }

void DropTextFile::WriteNumber(double number) { WriteLine(NumberText(number) + " "); }

}  // namespace quillon
